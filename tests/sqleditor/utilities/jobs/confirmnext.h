#pragma once

#include "sqleditor/utilities/jobs/confirm.h"
#include "tests/fixtures/recordingprompts.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// Answers the next confirmation with a name and a reason (OK), or cancels it when `ok` is false; the dialog's
// OK state before the press lands in `okEnabled`.
inline void confirmNext(const QString& name, const QString& reason, bool ok = true, bool* okEnabled = nullptr)
{
    onNextModal([=](QWidget* dialog) {
        auto* confirm = qobject_cast<TdlgConfirm*>(dialog);
        ASSERT_NE(confirm, nullptr);
        confirm->edNameSurname->setText(name);
        confirm->edReason->setText(reason);
        if (okEnabled)
            *okEnabled = confirm->btOK->isEnabled();
        (ok ? confirm->btOK : confirm->btCancel)->click();
    });
}
