#include "sqleditor/core/scripts/scriptreader.h"

#include "platform/text/linereader.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kShortestStatement = 6;

bool isControl(QChar c)
{
    return c.unicode() <= u' ';
}

bool isCommentLine(QStringView line)
{
    return line.size() >= 2 && line.at(0) == u'-' && line.at(1) == u'-';
}

// Where the line's text begins after blanks and control characters; its length when it has none.
qsizetype firstText(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && isControl(line[i]))
        ++i;
    return i;
}

bool isSeparatorLine(QStringView line)
{
    const qsizetype text = firstText(line);
    return text < line.size() && line[text] == u'/';
}

bool startsWithWord(const QString& text, QLatin1StringView word)
{
    return text.startsWith(word, Qt::CaseInsensitive);
}

// Every directive begins with "#": the cheap test that most blocks stop at.
bool mayBeDirective(const QString& text)
{
    return !text.isEmpty() && text.front() == u'#';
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

// The statement of a condition block: the text after "#ENDIF". Text on the "#ENDIF" line that reads as a
// separator line ("/" first, "/*" too) is not part of the statement, as the text of a separator line never is;
// kept, it would become a line of the stored statement that ends a block wherever the statement is written
// back into a script.
QString afterEndif(const QString& text)
{
    qsizetype lineEnd = 0;
    while (lineEnd < text.size() && text.at(lineEnd) != u'\r' && text.at(lineEnd) != u'\n')
        ++lineEnd;
    if (!isSeparatorLine(QStringView(text).left(lineEnd)))
        return text;
    return text.mid(lineEnd);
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
        int lineNumber = 0;
        int blockStart = 0;
        bool anySeparator = false;
        // Each line is read into the block's buffer behind the block; a comment or separator line is then
        // left there to be overwritten.
        for (qsizetype length; result_.complete() && (length = source_.nextLine(block_, blockLength_)) >= 0;) {
            ++lineNumber;
            const QStringView line = QStringView(block_).sliced(blockLength_, length);
            if (isCommentLine(line))
                continue;
            const qsizetype text = firstText(line);
            if (text < line.size() && line[text] == u'/') {
                anySeparator = true;
                processBlock(blockStart);
                clearBlock();
                continue;
            }
            if (textStart_ < 0 && text < line.size()) {
                textStart_ = blockLength_ + text;
                blockStart = lineNumber;
            }
            endLine(length);
        }
        if (result_.complete()) {
            if (textStart_ >= 0)
                result_.notices.append({ScriptNotice::Kind::TextAfterLastSeparator, blockStart});
            if (!anySeparator)
                result_.notices.append({ScriptNotice::Kind::NoSeparator, 0});
        }
        return std::move(result_);
    }

private:
    // Takes the line read behind the block into it, with CR LF after it. The buffer is kept at its full
    // size, so mostly the line and its line end are written into it without resizing.
    void endLine(qsizetype lineLength)
    {
        const qsizetype length = blockLength_ + lineLength + 2;
        if (length > block_.size())
            block_.resize(std::max(length, 2 * block_.size()));
        char16_t* out = reinterpret_cast<char16_t*>(block_.data()) + length - 2;
        out[0] = u'\r';
        out[1] = u'\n';
        blockLength_ = length;
    }

    // Empties the block and gives the buffer its full size again; a buffer that the store kept is left to
    // it and a new one taken.
    void clearBlock()
    {
        const qsizetype size = std::max(block_.size(), fullSize_);
        if (block_.isDetached())
            block_.resize(size);
        else
            block_ = QString(size, Qt::Uninitialized);
        blockLength_ = 0;
        textStart_ = -1;
    }

    // The block's text with blanks and control characters removed at both ends. The buffer itself is cut
    // to its text in place, so the text is not copied; the parts cut off are kept aside for the message of a
    // failed insert. A renamed block's text is a new one.
    const QString& trimmedBlock()
    {
        blockCut_ = false;
        fullSize_ = block_.size();
        if (hooks_.renameTenant) {
            block_.resize(blockLength_);
            changed_ = trimControl(hooks_.renameTenant(block_));
            return changed_;
        }
        if (textStart_ < 0) {
            block_.resize(blockLength_);
            changed_.clear();
            return changed_;
        }
        qsizetype end = blockLength_;
        while (end > textStart_ && isControl(block_.at(end - 1)))
            --end;
        const auto* chars = reinterpret_cast<const char16_t*>(block_.constData());
        // Mostly the end cut off is the last line's CR LF and nothing is cut off before the text.
        endIsCrLf_ = blockLength_ - end == 2 && chars[end] == u'\r' && chars[end + 1] == u'\n';
        if (!endIsCrLf_)
            cutEnd_.assign(chars + end, chars + blockLength_);
        cutStart_.clear();
        if (textStart_ > 0) {
            cutStart_.assign(chars, chars + textStart_);
            char16_t* text = reinterpret_cast<char16_t*>(block_.data());
            std::copy(text + textStart_, text + end, text);
            end -= textStart_;
        }
        block_.truncate(end);
        blockCut_ = true;
        return block_;
    }

    void processBlock(int blockStart)
    {
        const QString* text = &trimmedBlock();

        const bool declaration = mayBeDirective(*text) && startsWithWord(*text, QLatin1StringView("#DECLARE"));
        if (declaration) {
            storeFlag_ = false;
            result_.declarations.append(readDeclaration(*text));
        }

        if (!result_.declarations.isEmpty() && text->contains(QLatin1StringView(":VAR_"))) {
            changed_ = replacePlaceholders(*text, result_.declarations);
            text = &changed_;
        }

        if (!declaration && mayBeDirective(*text) && startsWithWord(*text, QLatin1StringView("#IF"))) {
            changed_ = condition(*text, blockStart);
            text = &changed_;
        }

        if (count_ <= 0 && !declaration)
            storeFlag_ = true;

        if (hooks_.plsqlFile && text->startsWith(QLatin1StringView("#PL/SQL#")))
            hooks_.plsqlFile(trimControl(text->mid(8)));

        if (storeFlag_ && text->size() >= kShortestStatement) {
            const int counter = result_.stored + 1;
            const QString error = hooks_.store(counter, *text);
            if (!error.isEmpty()) {
                result_.error = error;
                result_.failedCounter = counter;
                result_.failedBlock = blockCut_ ? QString::fromStdU16String(cutStart_) + block_
                                                        + (endIsCrLf_ ? QStringLiteral("\r\n")
                                                                      : QString::fromStdU16String(cutEnd_))
                                                  : block_;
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
        // The count reaches to the first blank or control character: a tab after the directive word
        // separates it from the condition as a blank does.
        qsizetype countEnd = 0;
        while (countEnd < rest.size() && !isControl(rest.at(countEnd)))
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
            statement = trimControl(afterEndif(rest.mid(endif + 6)));
            holds = !conditionText.isEmpty() && hooks_.conditionHolds && hooks_.conditionHolds(conditionText);
        }
        storeFlag_ = negated ? !holds : holds;
        return statement;
    }

    ScriptLineSource& source_;
    const ScriptReaderHooks& hooks_;
    ScriptReadResult result_;
    QString block_;
    qsizetype blockLength_ = 0; // the block's lines are the first blockLength_ characters of block_
    qsizetype fullSize_ = 0;    // block_'s size before it was cut to the text
    qsizetype textStart_ = -1; // where the block's text begins in block_; -1 while it has none
    std::u16string cutStart_;
    std::u16string cutEnd_;
    bool endIsCrLf_ = false;
    QString changed_; // the text when it is not the buffer's: renamed, with values put in, or a condition's
    bool blockCut_ = false;
    bool storeFlag_ = false;
    int count_ = 0;
};

} // namespace

qsizetype ListLineSource::nextLine(QString& text, qsizetype at)
{
    if (next_ >= lines_.size())
        return -1;
    const QString& line = lines_.at(next_++);
    if (text.size() < at + line.size())
        text.resize(std::max(at + line.size(), 2 * text.size()));
    std::copy(line.cbegin(), line.cend(), text.begin() + at);
    return line.size();
}

FileLineSource::FileLineSource(const QString& path) : reader_(std::make_unique<LineReader>(path)) {}

FileLineSource::~FileLineSource() = default;

qsizetype FileLineSource::nextLine(QString& text, qsizetype at)
{
    return reader_->readLine(text, at);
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
