/*
 * Starts small programs, mostly through sh, with IExecAndWait and checks what the caller gets
 * back: the exit code when the program ends by itself, or an ExecError when it cannot start or
 * dies by a signal. Both call forms are used, one command line string and a program name with an
 * argument list. The last test lets a timer start a second program during a wait, so the two waits
 * nest.
 */
#include "common/iexec.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <optional>

TEST(ExecAndWait, ReturnsTheProgramsExitCode)
{
    const struct {
        const char* commandLine;
        int exitCode;
    } cases[] = {
        {"sh -c \"exit 0\"", 0},
        {"sh -c \"exit 3\"", 3},
        {"sh -c \"exit 255\"", 255},
        // Quoted arguments keep their blanks and reach the program without a shell in between.
        {"sh -c \"case $1 in 'a b') exit 0;; esac; exit 1\" x \"a b\"", 0},
        {"sh -c \"test $# -eq 1\" x \"a b\"", 0},
        // Runs in a process group of its own.
        {"sh -c \"test $(cut -d' ' -f5 /proc/$$/stat) = $$\"", 0},
        // Reads no input from us: sees end of file instead of waiting.
        {"sh -c \"cat; exit 4\"", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        EXPECT_EQ(IExecAndWait(QString(c.commandLine)), c.exitCode);
    }
    // After sh -c and the script, the next word becomes $0, so "x" only fills that place and "7"
    // arrives as $1.
    EXPECT_EQ(IExecAndWait("sh", {"-c", "exit $1", "x", "7"}), 7);
    EXPECT_EQ(IExecAndWait("/bin/true", {}, ExecFailureText::Plain), 0);
}

TEST(ExecAndWait, AProgramThatCannotStartIsAnError)
{
    const struct {
        const char* name;
        // The calls sit in lambdas because they use different overloads and must throw inside the
        // try block, not while the table is built.
        std::function<int()> run;
        const char* message;
    } cases[] = {
        {"editor", [] { return IExecAndWait("/no/such/imp userid=x file=\"a b.dmp\""); },
         "Ne morem štartati procesa. \n\n/no/such/imp userid=x file=\"a b.dmp\""},
        {"editor_list", [] { return IExecAndWait("/no/such/tkprof", {"in file.trc", "out.prf"}); },
         "Ne morem štartati procesa. \n\n/no/such/tkprof \"in file.trc\" out.prf"},
        {"monitor", [] { return IExecAndWait("/no/such/tkprof a.trc", ExecFailureText::Plain); },
         "Ne morem štartati procesa."},
        {"not_executable", [] { return IExecAndWait("/etc/hostname", ExecFailureText::Plain); },
         "Ne morem štartati procesa."},
        {"empty", [] { return IExecAndWait("  "); }, "Ne morem štartati procesa. \n\n  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const ExecError& e) {
            // The default message adds the command after an empty line, and an argument list is
            // joined with quotes around arguments that hold blanks. Plain stops after the first
            // sentence.
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ExecAndWait, AProgramKilledByASignalIsAnError)
{
    try {
        // $$ is the shell's own process id, so the shell kills itself and leaves no exit code to
        // return.
        IExecAndWait("sh", {"-c", "kill -KILL $$"});
        ADD_FAILURE() << "no error";
    } catch (const ExecError& e) {
        EXPECT_STREQ(e.what(), "Dostop do procesa onemogočen.");
    }
}

TEST(ExecAndWait, TheUserInterfaceKeepsRunningWhileWaiting)
{
    // A timer that fires during the wait runs, and may even start another program.
    std::optional<int> innerExit;
    // Due after 20 ms, well within the 500 ms sleep below. If the timer did not run, innerExit
    // would stay empty and differ from 5.
    QTimer::singleShot(20, [&] { innerExit = IExecAndWait("sh", {"-c", "exit 5"}); });
    EXPECT_EQ(IExecAndWait("sh", {"-c", "sleep 0.5; exit 2"}), 2);
    EXPECT_EQ(innerExit, 5);
}
