/*
 * Builds a modal dialog that asks for a name and, if the caller requires it, a reason. A change in
 * either field runs CanConfirm, which decides whether OK can be pressed. GetConfirmation keeps the
 * dialog on the stack and copies the texts and the result out before it is destroyed.
 */
#include "sqleditor/utilities/jobs/confirm.h"

#include "common/windowparts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TdlgConfirm::TdlgConfirm(bool neededReason, QWidget* parent) : QDialog(parent), FNeededReason(neededReason)
{
    setObjectName(QStringLiteral("dlgConfirm"));
    setWindowTitle(QStringLiteral("Confirmation"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QGridLayout(this);
    laNameSurname = windowparts::label(this, QStringLiteral("laNameSurname"), QStringLiteral("Priimek in ime:"));
    edNameSurname = windowparts::lineEdit(this, QStringLiteral("edNameSurname"));
    edNameSurname->setMaxLength(200);
    laReason = windowparts::label(this, QStringLiteral("laReason"), QStringLiteral("Razlog:"));
    edReason = windowparts::lineEdit(this, QStringLiteral("edReason"));
    edReason->setMaxLength(200);
    btOK = new QPushButton(QStringLiteral("V redu"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Starts disabled because textChanged fires only on a change, so CanConfirm does not run for
    // the empty fields.
    btOK->setEnabled(false);
    btOK->setDefault(true);
    btCancel = windowparts::button(this, QStringLiteral("btCancel"), QStringLiteral("Prekliči"));
    layout->addWidget(laNameSurname, 0, 0);
    layout->addWidget(edNameSurname, 0, 1);
    layout->addWidget(laReason, 1, 0);
    layout->addWidget(edReason, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons, 2, 0, 1, 2);
    edNameSurname->setMinimumWidth(320);

    connect(edNameSurname, &QLineEdit::textChanged, this, &TdlgConfirm::CanConfirm);
    connect(edReason, &QLineEdit::textChanged, this, &TdlgConfirm::CanConfirm);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgConfirm::CanConfirm()
{
    // The name is required in both modes, the reason only when FNeededReason is set. A name with
    // no reason therefore enables OK for a start but not where a reason is needed.
    btOK->setEnabled(!edNameSurname->text().isEmpty() && (!FNeededReason || !edReason->text().isEmpty()));
}

TConfirmOutput TdlgConfirm::GetConfirmation(bool neededReason, QWidget* parent)
{
    TdlgConfirm dialog(neededReason, parent);
    const int result = dialog.exec();
    TConfirmOutput output;
    output.SurnameName = dialog.edNameSurname->text();
    output.Reason = dialog.edReason->text();
    // Escape and the window's close button end as Rejected, just like Cancel, so callers must test
    // Confirm before using the texts.
    output.Confirm = result == QDialog::Accepted;
    return output;
}
