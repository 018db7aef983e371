/*
 * Shows plain message boxes under the program's title and turns exceptions thrown by a handler's
 * work into such boxes. The reporting methods call the virtual error(), so a subclass that
 * overrides it receives those failures as well.
 */
#include "common/prompts.h"

#include "platform/app/nodisplay.h"
#include "platform/app/programtitle.h"
#include "platform/oracle/oracleerror.h"

#include <QMessageBox>

// Without a display no box is shown: its text is recorded (NoDisplay), a question is answered No and the
// three-way question Cancel, so that nothing waits for a user who is not there.

void Prompts::information(QWidget* parent, const QString& text)
{
    if (NoDisplay::active()) {
        NoDisplay::record(text);
        return;
    }
    QMessageBox::information(parent, programTitle(), text);
}

void Prompts::error(QWidget* parent, const QString& text)
{
    if (NoDisplay::active()) {
        NoDisplay::record(text);
        return;
    }
    QMessageBox::critical(parent, programTitle(), text);
}

bool Prompts::question(QWidget* parent, const QString& text)
{
    if (NoDisplay::active()) {
        NoDisplay::record(text);
        return false;
    }
    // Any result other than Yes counts as a refusal.
    return QMessageBox::question(parent, programTitle(), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

Prompts::Answer Prompts::askYesNoCancel(QWidget* parent, const QString& text)
{
    if (NoDisplay::active()) {
        NoDisplay::record(text);
        return Answer::Cancel;
    }
    // Cancel is the default button, so a hasty Enter chooses neither Yes nor No.
    switch (QMessageBox::question(parent, programTitle(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void Prompts::reportErrors(QWidget* parent, const std::function<void()>& work)
{
    // An Oracle error supplies its own text as a QString, while what() is a byte string and is
    // read in the system's encoding.
    try {
        work();
    } catch (const oracle::OracleError& failure) {
        error(parent, failure.text());
    } catch (const std::exception& failure) {
        error(parent, QString::fromLocal8Bit(failure.what()));
    }
}

void Prompts::reportErrorsUnlessBusy(QWidget* parent, const std::function<void()>& work)
{
    reportErrors(parent, [&work] {
        try {
            work();
        } catch (const oracle::OracleError& failure) {
            // Only a busy session is swallowed. The bare throw passes other Oracle errors on
            // unchanged to reportErrors, which shows them.
            if (!failure.isSessionBusy())
                throw;
        }
    });
}
