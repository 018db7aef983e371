#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What one line of the batch command list came to.
enum class BatchState {
    Ok,            // the command did its work
    Failed,        // the command failed; the text says why
    Skipped,       // not run: an earlier line ended the list, or the connection was lost
    Unknown,       // no such command in a command file
    Ignored        // nothing to do here: applied at start-up, the logon-only form, not run for a hosted installation
};

struct BatchOutcome {
    BatchState state = BatchState::Ok;
    QString text;

    static BatchOutcome ok(const QString& text = {}) { return {BatchState::Ok, text}; }
    static BatchOutcome failed(const QString& text) { return {BatchState::Failed, text}; }
    static BatchOutcome skipped(const QString& text) { return {BatchState::Skipped, text}; }
    static BatchOutcome unknown() { return {BatchState::Unknown, QStringLiteral("unknown command")}; }
    static BatchOutcome ignored(const QString& text) { return {BatchState::Ignored, text}; }

    // True for the outcomes that make the run end with exit code 1.
    bool counts() const;
};

// The word a report line shows for a state: "ok", "FAILED", "skipped", ...
QString stateWord(BatchState state);

// `text` with every secret replaced by "****". Secrets shorter than three characters are left alone, since
// they would match ordinary words and numbers.
QString maskSecrets(QString text, const QStringList& secrets);

// A command line as the report shows it: a CONNECT line's password that is not a password code, and the
// password of a "user/password" logon in the arguments of IMPORT, become "****". `logonForm` marks the line
// of the one-command form, whose second parameter is a password even when the line is no command.
QString maskCommandLine(const QString& line, bool logonForm = false);

// The report of one batch run: each command line with its outcome, pass by pass, and the exit code of the
// program: 0 when every command succeeded, 1 when one failed, was skipped or is not available, 2 when no pass
// logged on or the run was ended before its end.
class BatchReport {
public:
    // Starts a pass; `title` names its database or installation (empty for the only pass).
    void beginPass(const QString& title);
    // The pass's logon succeeded, or failed with `why`.
    void passLoggedOn();
    void passFailed(const QString& why);
    // One command line (already masked) and its outcome.
    void add(int lineNumber, const QString& line, const BatchOutcome& outcome);
    // The run was ended before its end (a check that ends the program, a list that cannot be read).
    void runEnded(const QString& why);
    // A remark under the run (the program's own messages).
    void note(const QString& text);

    // Every text is masked with these before it is kept.
    void setSecrets(const QStringList& secrets) { secrets_ = secrets; }

    QStringList lines() const;
    // The lines that went wrong, for the box of a desktop run.
    QStringList problems() const;
    int exitCode() const;
    bool empty() const { return lines_.isEmpty(); }

private:
    void keep(const QString& line, bool problem);

    QStringList secrets_;
    QStringList lines_;
    QStringList problems_;
    int loggedOnPasses_ = 0;
    bool anyCounted_ = false;
    bool ended_ = false;
};
