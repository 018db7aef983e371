#pragma once

#include "sqleditor/core/shell/editorwindow.h"

#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TThemedDBGrid;
class WindowWait;

namespace oracle {
class DataSet;
class Query;
}

// "Disabled Triggers": the disabled (or enabled) triggers of an owner, enabled or disabled one at a time or
// all at once. Relists on every real activation; Esc closes it (and breaks a running statement first).
class TfmDisTrigg : public EditorWindow<QWidget> {
    Q_OBJECT
public:
    explicit TfmDisTrigg(TfmMain& context, QWidget* parent = nullptr);

    QLineEdit* edOwner;
    QRadioButton* rbDisabled;
    QRadioButton* rbEnabled;
    QPushButton* btRefresh;
    QPushButton* btEnable;
    QPushButton* btDisable;
    QPushButton* btEnd;
    QCheckBox* cbShowMemo;
    QCheckBox* cbAll;
    TThemedDBGrid* DBGrid;
    QPlainTextEdit* DBMemo;
    WindowWait* paWait;
    oracle::DataSet* quTrigg;
    oracle::Query* quDyn;

    void FormActivate() override;
    void btRefreshClick();
    void btEnableClick();
    void btDisableClick();
    void cbShowMemoClick();
    bool busy() const;

protected:
    void setTexts() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void switchTriggers(bool enable);
    void switchNext(bool enable);
    void showBody();

    QLabel* laOwner_;
    QString owner_;       // the owner of the listed triggers
    QStringList queue_;   // the triggers still to switch
    bool relistAfter_ = false;
    bool switching_ = false;
};
