/*
 * Runs an external program and blocks its caller until the program ends, while a local event loop
 * keeps the interface alive. Both public forms reduce their input to a program, its arguments and
 * a command line; that last text serves the error message and is not what gets executed.
 */
#include "common/iexec.h"

#include <QEventLoop>
#include <QProcess>

#include <unistd.h>

namespace {

QString quoted(const QString& item)
{
    // An empty item becomes "" so that it stays visible; a"b becomes "a"""b".
    if (!item.isEmpty() && !item.contains(' ') && !item.contains('"'))
        return item;
    QString text = item;
    text.replace('"', QStringLiteral("\"\"\""));
    return '"' + text + '"';
}

QString commandLineOf(const QString& program, const QStringList& arguments)
{
    QStringList items{quoted(program)};
    for (const QString& argument : arguments)
        items.append(quoted(argument));
    return items.join(' ');
}

int run(const QString& program, const QStringList& arguments, const QString& commandLine,
        ExecFailureText failureText)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child before the program starts: in its own process group it misses signals the
    // terminal sends to ours, such as Ctrl+C.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (!program.isEmpty())
        process.start();
    if (program.isEmpty() || !process.waitForStarted(-1)) {
        QString message = QString::fromUtf8("Ne morem štartati procesa.");
        if (failureText == ExecFailureText::WithCommandLine)
            message += QStringLiteral(" \n\n") + commandLine;
        throw ExecError(message.toStdString());
    }
    // The program reads no input from us: it sees end of file rather than waiting for a keyboard.
    process.closeWriteChannel();
    // If the program has already ended, its finished signal is past and the loop would wait for it
    // forever.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // The loop also ends when the application quits; the program is still awaited, without events.
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(-1);

    if (process.exitStatus() != QProcess::NormalExit)
        throw ExecError(QString::fromUtf8("Dostop do procesa onemogočen.").toStdString());
    return process.exitCode();
}

} // namespace

int IExecAndWait(const QString& program, const QStringList& arguments, ExecFailureText failureText)
{
    return run(program, arguments, commandLineOf(program, arguments), failureText);
}

int IExecAndWait(const QString& commandLine, ExecFailureText failureText)
{
    // A blank command line leaves the program name empty, which run reports as a failed start.
    QStringList items = QProcess::splitCommand(commandLine);
    const QString program = items.isEmpty() ? QString() : items.takeFirst();
    return run(program, items, commandLine, failureText);
}
