#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class WindowWait;

namespace oracle {
class DataSet;
class OracleError;
class Query;
class Session;
} // namespace oracle
namespace widgets {
class DataSource;
class TDBNavigator;
} // namespace widgets

// The tool schema's one settings row (MIVO_UTIL.KVEL_PARAM) as the job windows edit it in place: the row
// read by its ROWID, the window's edits on `dsParam`, and the navigator `onParam` with Post, Cancel and
// Refresh. Post sends the window's columns of the row in the background and commits them, after the
// program's open-work guard; Refresh reads the row again in the background. After each click the window
// is told (`clicked`), once the click's statement is done.
class ToolParams : public QObject {
    Q_OBJECT
public:
    using Failed = std::function<void(const oracle::OracleError&)>;
    using MayCommit = std::function<bool()>;

    // `columns`: the settings the window edits, the only ones Post writes.
    ToolParams(oracle::Session* session, WindowWait& wait, const QStringList& columns, QWidget* owner);

    // Reads the row again (what was typed and not posted is dropped).
    void open(const std::function<void()>& then, const Failed& failed);

    // Before the window closes: settings typed and not posted (what is still in an edit included) are dropped
    // only when `mayDrop` agrees.
    bool mayClose(const std::function<bool()>& mayDrop);

    // What the row holds in `column` (empty without a row).
    QString value(const QString& column) const;
    bool hasRow() const;

    void setMayCommit(MayCommit mayCommit) { mayCommit_ = std::move(mayCommit); }
    void setFailed(Failed failed) { failed_ = std::move(failed); }

    oracle::DataSet* quParam;
    widgets::DataSource* dsParam;
    widgets::TDBNavigator* onParam;
    oracle::Query* quSaveParam;

signals:
    void clicked();

private:
    void save();

    WindowWait& wait_;
    QStringList columns_;
    MayCommit mayCommit_;
    Failed failed_;
};
