#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// What the confirmation gives back: who starts or stops a server and why, and whether they confirmed.
struct TConfirmOutput {
    QString SurnameName;
    QString Reason;
    bool Confirm = false;
};

// The confirmation asked before a server or its job is started or stopped: the name of the person and,
// for a stop, the reason. OK stays disabled until what is needed is filled in. The captions are the same
// in both languages.
class TdlgConfirm : public QDialog {
    Q_OBJECT
public:
    explicit TdlgConfirm(bool neededReason, QWidget* parent = nullptr);

    // Shows the dialog modally; the texts are given back also after Cancel.
    static TConfirmOutput GetConfirmation(bool neededReason, QWidget* parent = nullptr);

    void CanConfirm();

    QLabel* laNameSurname;
    QLineEdit* edNameSurname;
    QLabel* laReason;
    QLineEdit* edReason;
    QPushButton* btOK;
    QPushButton* btCancel;

private:
    bool FNeededReason;
};
