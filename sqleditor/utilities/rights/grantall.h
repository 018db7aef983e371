#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/rights/grantrights.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class WindowWait;

namespace oracle {
class Query;
}

// Grants or revokes object rights in bulk: for the objects of one owner whose names match a filter and whose
// type is listed, the rights on tables and EXECUTE on everything else, to or from one grantee. One block on
// the server runs every statement and answers "OK" or the objects that failed. Run unattended by the batch
// command GRANT. A window that frees itself when closed.
class TfmGrantAll : public EditorWindow<QDialog> {
    Q_OBJECT
public:
    static constexpr int kHeight = 252;           // without the list of failed objects
    static constexpr int kHeightWithErrors = 520; // with it

    explicit TfmGrantAll(TfmMain& context, QWidget* parent = nullptr);

    // How an unattended run ended.
    struct RunOutcome {
        bool finished = false;
        grantrights::GrantOutcome outcome;
    };
    // The batch's run: shows the window modally with the presets (filter "%", Grant), which starts on its
    // own and closes itself after the answer.
    static RunOutcome runUnattended(TfmMain& context, const QString& owner, const QString& grantee,
                                    QWidget* parent = nullptr);

    void btGranteeClick();
    void tiAutoTimer();
    bool running() const;

    bool pAuto = false;
    RunOutcome* report = nullptr; // where an unattended run's outcome goes, the window being freed as it closes

    QLabel *laOwner, *laFilter, *laTip, *laPravice, *laUporabnik, *laAction;
    QLineEdit *edOwner, *edFilter, *edTip, *edPravice, *edUporabnik;
    QRadioButton *rbGrant, *rbRevoke;
    QPushButton *btGrantee, *btExit;
    QPlainTextEdit* meError;
    QTimer* tiAuto;
    oracle::Query* quPravice;
    WindowWait* wait;

signals:
    // A run of Start has ended (its answer shown).
    void runEnded(const grantrights::GrantOutcome& outcome);

protected:
    void setTexts() override;
    void showEvent(QShowEvent* event) override;

private:
    void showOutcome(const grantrights::GrantOutcome& outcome);
};
