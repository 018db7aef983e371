/*
 * Gathers the outcome of each batch command line as report text and derives the program's exit
 * code from what was gathered. Texts added to the report go through `keep`, which escapes control
 * characters, masks the secrets and files the line, also under the problems when it went wrong.
 * The exit code rests on two flags and a counter that nothing here sets back, so a later success
 * cannot undo an earlier failure. The secrets must be set before lines are added, because stored
 * lines are not masked again.
 */
#include "sqleditor/core/batch/batchreport.h"

#include "sqleditor/core/shell/commandline.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kMask = QStringLiteral("****");

} // namespace

bool BatchOutcome::counts() const
{
    return state == BatchState::Failed || state == BatchState::Skipped || state == BatchState::Unknown;
}

QString stateWord(BatchState state)
{
    switch (state) {
    case BatchState::Ok:
        return QStringLiteral("ok");
    case BatchState::Failed:
        return QStringLiteral("FAILED");
    case BatchState::Skipped:
        return QStringLiteral("skipped");
    // Shows the same word as a failure; the outcome's text, "unknown command", tells the two
    // apart.
    case BatchState::Unknown:
        return QStringLiteral("FAILED");
    case BatchState::Ignored:
        return QStringLiteral("nothing to do");
    }
    return {};
}

QString maskSecrets(QString text, const QStringList& secrets)
{
    // With "abc" and "abcdef" as secrets, replacing "abc" first would leave "****def" in the text.
    QStringList ordered = secrets;
    // Longer secrets first, so that one containing another is masked whole.
    std::sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : ordered) {
        // The trimmed length decides, so empty and blank secrets are passed over; replacing an
        // empty string would put the mask between all characters.
        if (secret.trimmed().size() >= 3)
            text.replace(secret, kMask, Qt::CaseInsensitive);
    }
    return text;
}

QString maskCommandLine(const QString& line, bool logonForm)
{
    const BatchLine typed = splitBatchLine(line, ParameterCase::AsTyped);
    const QString head = line.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    // An empty parameter counts as a code too: there is nothing to hide, and the line is returned
    // as it came.
    auto isCode = [](const QString& parameter) {
        const PasswordCode code = parsePasswordCode(parameter.toUpper());
        return parameter.isEmpty() || isPasswordCode(code.code) || (code.audit && code.code.isEmpty());
    };
    if (typed.command == QLatin1String("CONNECT")) {
        // CONNECT user password database
        if (isCode(typed.p2))
            return line;
        QStringList parts{head, typed.p1, kMask};
        if (!typed.p3.isEmpty())
            parts.append(typed.p3);
        return parts.join(QLatin1Char(' '));
    }
    if (logonForm) {
        // The program's parameters: user password database
        if (isCode(typed.p1))
            return line;
        // The line is rebuilt with single blanks: "scott tiger prod" becomes "scott **** prod".
        QStringList parts{head, kMask};
        for (const QString& rest : {typed.p2, typed.p3}) {
            if (!rest.isEmpty())
                parts.append(rest);
        }
        return parts.join(QLatin1Char(' '));
    }
    if (typed.command == QLatin1String("IMPORT")) {
        // user/password or user/password@database, alone or after "=" (userid=scott/tiger@prod)
        static const QRegularExpression logon(QStringLiteral(R"((^|[\s="])([^\s/="@]+)/([^\s@/"]+)(?=@|\s|"|$))"));
        QString masked = line;
        masked.replace(logon, QStringLiteral("\\1\\2/") + kMask);
        return masked;
    }
    return line;
}

void BatchReport::keep(const QString& line, bool problem)
{
    // A control character (a CR of a Windows line, an escape) is shown as its code, so that it cannot cut the
    // line or move the report's cursor.
    QString shown;
    shown.reserve(line.size());
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    const QString masked = maskSecrets(shown, secrets_);
    lines_.append(masked);
    if (problem)
        problems_.append(masked.trimmed());
}

void BatchReport::beginPass(const QString& title)
{
    keep(title.isEmpty() ? QStringLiteral("pass") : QStringLiteral("pass: ") + title, false);
}

void BatchReport::passLoggedOn()
{
    ++loggedOnPasses_;
}

void BatchReport::passFailed(const QString& why)
{
    // Gives exit code 1 if another pass logs on; if none does, `exitCode` answers 2 whatever this
    // flag says.
    anyCounted_ = true;
    keep(QStringLiteral("  logon FAILED: ") + why, true);
}

void BatchReport::add(int lineNumber, const QString& line, const BatchOutcome& outcome)
{
    if (outcome.counts())
        anyCounted_ = true;
    // The line and the state word are filled in by one call, so a "%3" inside the command line is
    // not taken for a place marker.
    QString text = QStringLiteral("  line %1: %2 -- %3").arg(lineNumber).arg(line, stateWord(outcome.state));
    if (!outcome.text.isEmpty())
        text += QStringLiteral(": ") + outcome.text;
    keep(text, outcome.counts());
}

void BatchReport::runEnded(const QString& why)
{
    ended_ = true;
    keep(QStringLiteral("run ENDED: ") + why, true);
}

void BatchReport::note(const QString& text)
{
    keep(QStringLiteral("  ") + text, false);
}

QStringList BatchReport::lines() const
{
    // The exit code line goes into a copy, so asking during a run leaves the stored report
    // unchanged and shows the code as it stands then.
    QStringList all = lines_;
    all.append(QStringLiteral("exit code %1").arg(exitCode()));
    return all;
}

QStringList BatchReport::problems() const
{
    return problems_;
}

int BatchReport::exitCode() const
{
    // Tested first, so 2 outranks 1: of two passes with one failed logon the result is 1, with two
    // failed logons it is 2.
    if (ended_ || loggedOnPasses_ == 0)
        return 2;
    return anyCounted_ ? 1 : 0;
}
