#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A program that could not be started or watched.
class ExecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a program that cannot be started is reported: the editor adds the command line to the message,
// the monitor shows the message alone.
enum class ExecFailureText { WithCommandLine, Plain };

// Starts `program` with `arguments` (no shell) in a new process group and waits for it to end while the
// user interface keeps processing events. There is no time limit. Returns the program's exit code; raises
// ExecError when the program cannot be started or does not end normally (killed by a signal).
int IExecAndWait(const QString& program, const QStringList& arguments,
                 ExecFailureText failureText = ExecFailureText::WithCommandLine);

// The same for a command line, split into the program and its arguments by the usual quoting rules
// (blanks separate, double quotes group, tripled quotes stand for a literal quote).
int IExecAndWait(const QString& commandLine, ExecFailureText failureText = ExecFailureText::WithCommandLine);
