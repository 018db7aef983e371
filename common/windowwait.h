#pragma once

#include "platform/oracle/backgroundrun.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class QShortcut;
class QTimer;
class QWidget;

namespace oracle {
class DataSet;
class Query;
class Session;
} // namespace oracle

// A window's statement running in the background (oracle::BackgroundRun) with the wait shown: a strip at
// the bottom of the window with the elapsed seconds and a Break button, the busy cursor over this window
// only, Esc breaks. The controls that need the session are disabled until the answer; everything else keeps
// working. One statement at a time: the window chains further steps from `done`, which runs after the wait
// is over. The window being destroyed breaks its statement and does not wait for it; its answer is dropped.
class WindowWait : public QObject {
    Q_OBJECT
public:
    // `window`: the widget that shows the wait (the strip is placed over its bottom edge).
    explicit WindowWait(QWidget* window);
    ~WindowWait() override;

    // The running text ("%1" is the elapsed seconds) and the button's caption.
    void setTexts(const QString& running, const QString& breakCaption);
    // The controls disabled while a statement runs; each gets back the state it had.
    void setSessionControls(const QList<QWidget*>& controls);

    // Start a background run with the wait shown. A start that fails (no session, a cursor variable) raises
    // at once, leaving nothing shown. Until the window's first answer its runs queue behind another
    // statement of the session (the window opened meanwhile fills itself when the session is free); later
    // runs fail at once with the session's busy error unless their options say to wait.
    void open(oracle::DataSet& dataSet, oracle::BackgroundRun::Done done, oracle::RunOptions options = {});
    void execute(oracle::Query& query, oracle::BackgroundRun::Done done, oracle::RunOptions options = {});
    // A session's apply of data sets' changes (with its commit), as BackgroundRun::applyUpdates.
    void applyUpdates(oracle::Session& session, const QList<oracle::DataSet*>& dataSets, bool commit,
                      oracle::BackgroundRun::Done done, oracle::RunOptions options = {});
    // Further rows of the open `dataSet`, as oracle::BackgroundRun::fetch takes them.
    void fetch(oracle::DataSet& dataSet, int records, int milliseconds, oracle::BackgroundRun::Done done,
               oracle::RunOptions options = {});

    // Logs `session` on in the background (oracle::BackgroundRun::logOn) with the wait shown.
    void logOn(oracle::Session& session, oracle::BackgroundRun::Done done);

    bool running() const;
    void breakRun(); // Esc and the Break button; a second press does nothing

    // For tests and the gallery.
    QWidget* strip() const { return strip_; }
    QLabel* label() const { return label_; }
    QPushButton* breakButton() const { return breakButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Starter = std::function<std::shared_ptr<oracle::BackgroundRun>(oracle::BackgroundRun::Done)>;
    void start(const Starter& starter, oracle::BackgroundRun::Done done);
    void begin();
    void end();
    void showElapsed();
    void place();
    QString windowName() const; // what the session's busy error names: the caption of the window

    QPointer<QWidget> window_;
    QWidget* strip_;
    QLabel* label_;
    QPushButton* breakButton_;
    QShortcut* escape_;
    QTimer* ticker_;
    QElapsedTimer elapsed_;
    QString runningText_;
    QList<QPointer<QWidget>> controls_;
    QList<QPointer<QWidget>> disabled_; // the controls this wait disabled
    std::shared_ptr<oracle::BackgroundRun> run_;
    bool cursorSet_ = false;
    bool active_ = false; // from the start until `done` has been called
    bool answered_ = false; // the window has had an answer: it is filled
};
