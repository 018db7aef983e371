#include "sqleditor/core/scripts/scriptreader.h"

#include "platform/text/linereader.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kShortestStatement = 6;

bool isControl(QChar c)
{
    return c.unicode() <= u' ';
}

bool isCommentLine(const QString& line)
{
    return line.size() >= 2 && line.at(0) == u'-' && line.at(1) == u'-';
}

bool isSeparatorLine(const QString& line)
{
    for (const QChar c : line) {
        if (!isControl(c))
            return c == u'/';
    }
    return false;
}

bool startsWithWord(const QString& text, QLatin1StringView word)
{
    return text.startsWith(word, Qt::CaseInsensitive);
}

// Puts each declared value in place of its placeholder ":NAME:" (found in any case). The text after a
// value is searched on; the value itself is not searched again.
QString replacePlaceholders(const QString& text, const QList<ScriptDeclaration>& declarations)
{
    QString result = text;
    for (const ScriptDeclaration& declaration : declarations) {
        if (declaration.name.isEmpty())
            continue;
        const QString placeholder = QLatin1Char(':') + declaration.name + QLatin1Char(':');
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = result.indexOf(placeholder, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            result.replace(at, placeholder.size(), declaration.value);
            from = at + declaration.value.size();
        }
    }
    return result;
}

ScriptDeclaration readDeclaration(const QString& text)
{
    QString rest = text.mid(9);
    qsizetype start = 0;
    while (start < rest.size() && rest.at(start) == u' ')
        ++start;
    rest = rest.mid(start);
    ScriptDeclaration declaration;
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    QString valueText = rest;
    if (blank >= 0) {
        declaration.name = rest.left(blank).toUpper();
        valueText = rest.mid(blank + 1);
    }
    const qsizetype quote = valueText.indexOf(QLatin1Char('"'));
    if (quote >= 0) {
        const qsizetype close = valueText.indexOf(QLatin1Char('"'), quote + 1);
        declaration.value = close < 0 ? valueText.mid(quote + 1) : valueText.mid(quote + 1, close - quote - 1);
    } else {
        declaration.value = valueText;
    }
    return declaration;
}

class Reader {
public:
    Reader(ScriptLineSource& source, const ScriptReaderHooks& hooks) : source_(source), hooks_(hooks) {}

    ScriptReadResult run()
    {
        QString line;
        int lineNumber = 0;
        int blockStart = 0;
        bool blockHasText = false;
        bool anySeparator = false;
        while (result_.complete() && source_.nextLine(line)) {
            ++lineNumber;
            if (isCommentLine(line))
                continue;
            if (isSeparatorLine(line)) {
                anySeparator = true;
                processBlock(blockStart);
                block_.resize(0);
                blockHasText = false;
                continue;
            }
            if (!blockHasText) {
                for (const QChar c : line) {
                    if (!isControl(c)) {
                        blockHasText = true;
                        blockStart = lineNumber;
                        break;
                    }
                }
            }
            block_ += line;
            block_ += kCrLf;
        }
        if (result_.complete()) {
            if (blockHasText)
                result_.notices.append({ScriptNotice::Kind::TextAfterLastSeparator, blockStart});
            if (!anySeparator)
                result_.notices.append({ScriptNotice::Kind::NoSeparator, 0});
        }
        return std::move(result_);
    }

private:
    void processBlock(int blockStart)
    {
        QString text = block_;
        if (hooks_.renameTenant)
            text = hooks_.renameTenant(text);
        text = trimControl(text);

        const bool declaration = startsWithWord(text, QLatin1StringView("#DECLARE"));
        if (declaration) {
            storeFlag_ = false;
            result_.declarations.append(readDeclaration(text));
        }

        if (!result_.declarations.isEmpty() && text.contains(QLatin1StringView(":VAR_")))
            text = replacePlaceholders(text, result_.declarations);

        if (!declaration && startsWithWord(text, QLatin1StringView("#IF")))
            text = condition(text, blockStart);

        if (count_ <= 0 && !declaration)
            storeFlag_ = true;

        if (hooks_.plsqlFile && text.startsWith(QLatin1StringView("#PL/SQL#")))
            hooks_.plsqlFile(trimControl(text.mid(8)));

        if (storeFlag_ && text.size() >= kShortestStatement) {
            const int counter = result_.stored + 1;
            const QString error = hooks_.store(counter, text);
            if (!error.isEmpty()) {
                result_.error = error;
                result_.failedCounter = counter;
                result_.failedBlock = block_;
                return;
            }
            result_.stored = counter;
        }
        if (count_ > 0)
            --count_;
    }

    // Reads a condition block: runs the condition, sets the store flag and its range, and returns the
    // block's statement.
    QString condition(const QString& text, int blockStart)
    {
        const bool negated = startsWithWord(text, QLatin1StringView("#IFNOT"));
        QString rest = text.mid(negated ? 6 : 3);
        qsizetype countEnd = 0;
        while (countEnd < rest.size() && rest.at(countEnd) != u' ' && rest.at(countEnd) != u'\r')
            ++countEnd;
        bool isNumber = false;
        const int count = rest.left(countEnd).toInt(&isNumber);
        count_ = isNumber ? count : 1;
        rest = rest.mid(countEnd);

        const qsizetype endif = rest.indexOf(QLatin1StringView("#ENDIF"), 0, Qt::CaseInsensitive);
        bool holds = false;
        QString statement;
        if (endif < 0) {
            result_.notices.append({ScriptNotice::Kind::IfWithoutEndif, blockStart});
        } else {
            const QString conditionText = trimControl(rest.left(endif));
            statement = trimControl(rest.mid(endif + 6));
            holds = !conditionText.isEmpty() && hooks_.conditionHolds && hooks_.conditionHolds(conditionText);
        }
        storeFlag_ = negated ? !holds : holds;
        return statement;
    }

    ScriptLineSource& source_;
    const ScriptReaderHooks& hooks_;
    ScriptReadResult result_;
    QString block_;
    bool storeFlag_ = false;
    int count_ = 0;
};

} // namespace

bool ListLineSource::nextLine(QString& line)
{
    if (next_ >= lines_.size())
        return false;
    line = lines_.at(next_++);
    return true;
}

FileLineSource::FileLineSource(const QString& path) : reader_(std::make_unique<LineReader>(path)) {}

FileLineSource::~FileLineSource() = default;

bool FileLineSource::nextLine(QString& line)
{
    return reader_->readLine(line);
}

QString trimControl(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isControl(text.at(start)))
        ++start;
    while (end > start && isControl(text.at(end - 1)))
        --end;
    if (start == 0 && end == text.size())
        return text;
    return text.mid(start, end - start);
}

bool conditionReadsResult(const QString& condition)
{
    return condition.contains(QLatin1StringView("REZULTAT"), Qt::CaseInsensitive);
}

ScriptReadResult readScript(ScriptLineSource& source, const ScriptReaderHooks& hooks)
{
    return Reader(source, hooks).run();
}
