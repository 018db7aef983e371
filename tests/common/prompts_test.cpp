/*
 * Calls the five prompt methods with NoDisplay active and checks their answers, the order of the
 * recorded texts and that no modal box opened.
 */
#include "common/prompts.h"

#include "platform/app/nodisplay.h"
#include "tests/fixtures/recordingprompts.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

#include <gtest/gtest.h>

// Without a display every box of the programs' prompts is recorded and none is shown: an unattended run
// must never wait for a click.
TEST(Prompts, WithoutADisplayRecordBoxesAndAnswerNo)
{
    bool boxShown = false;
    // Should a box open after all, this notes it and closes it, so the test fails instead of
    // hanging.
    const QPointer<QTimer> watcher = onNextModal([&boxShown](QWidget* box) {
        boxShown = true;
        box->close();
    });
    NoDisplay::clearRecorded();
    NoDisplay::setActive(true);
    Prompts prompts;
    prompts.information(nullptr, "stored");
    prompts.error(nullptr, "ORA-00942: table or view does not exist");
    const bool yes = prompts.question(nullptr, "DELETE (PERMANENT)?");
    const Prompts::Answer answer = prompts.askYesNoCancel(nullptr, "Save changes?");
    // The exception does not leave reportErrors; its what() text is recorded like any other
    // message.
    prompts.reportErrors(nullptr, [] { throw std::runtime_error("disk full"); });
    NoDisplay::setActive(false);

    EXPECT_FALSE(yes);
    // A three-way question is answered with Cancel rather than No.
    EXPECT_EQ(answer, Prompts::Answer::Cancel);
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(NoDisplay::recorded(), (QStringList{"stored", "ORA-00942: table or view does not exist",
                                                  "DELETE (PERMANENT)?", "Save changes?", "disk full"}));
    // With no box shown the watcher is still waiting, and left alone it could close a box of a
    // later test. If the timer is already gone, the QPointer is null and delete does nothing.
    delete watcher.data();
}
