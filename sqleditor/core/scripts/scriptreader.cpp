#include "sqleditor/core/scripts/scriptreader.h"

#include "platform/text/linereader.h"

#include <algorithm>
#include <optional>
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

} // namespace

// The reader's state between the steps of ScriptReading.
class ScriptReaderState {
public:
    using Need = ScriptReading::Need;

    ScriptReaderState(ScriptLineSource& source, const ScriptReaderHooks& hooks) : source_(source), hooks_(hooks) {}

    Need advance()
    {
        if (conditionAnswered_) {
            conditionAnswered_ = false;
            storeFlag_ = negated_ ? !holds_ : holds_;
            changed_ = conditionStatement_;
            text_ = &changed_;
            if (continueBlock())
                return Need::Store;
            clearBlock();
        }
        // Each line is read into the block's buffer behind the block; a comment or separator line is then
        // left there to be overwritten.
        for (qsizetype length; result_.complete() && (length = source_.nextLine(block_, blockLength_)) >= 0;) {
            ++lineNumber_;
            const QStringView line = QStringView(block_).sliced(blockLength_, length);
            if (isCommentLine(line))
                continue;
            const qsizetype text = firstText(line);
            if (text < line.size() && line[text] == u'/') {
                anySeparator_ = true;
                if (const std::optional<Need> need = beginBlock())
                    return *need;
                clearBlock();
                continue;
            }
            if (textStart_ < 0 && text < line.size()) {
                textStart_ = blockLength_ + text;
                blockStart_ = lineNumber_;
            }
            endLine(length);
        }
        if (!ended_ && result_.complete()) {
            if (textStart_ >= 0)
                result_.notices.append({ScriptNotice::Kind::TextAfterLastSeparator, blockStart_});
            if (!anySeparator_)
                result_.notices.append({ScriptNotice::Kind::NoSeparator, 0});
        }
        ended_ = true;
        return Need::End;
    }

    const QString& condition() const { return conditionText_; }
    void answerCondition(bool holds)
    {
        holds_ = holds;
        conditionAnswered_ = true;
    }

    int counter() const { return result_.stored + 1; }
    const QString& statement() const { return *text_; }
    void answerStore(const QString& error)
    {
        const int counter = result_.stored + 1;
        if (!error.isEmpty()) {
            result_.error = error;
            result_.failedCounter = counter;
            result_.failedBlock = blockCut_ ? QString::fromStdU16String(cutStart_) + block_
                                                  + (endIsCrLf_ ? QStringLiteral("\r\n")
                                                                : QString::fromStdU16String(cutEnd_))
                                            : block_;
        } else {
            result_.stored = counter;
            if (count_ > 0)
                --count_;
        }
        clearBlock();
    }

    ScriptReadResult result() { return std::move(result_); }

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

    // Reads a block up to what it needs from the server: a condition to run, or a statement to store; none
    // when the block is done.
    std::optional<Need> beginBlock()
    {
        text_ = &trimmedBlock();

        declaration_ = mayBeDirective(*text_) && startsWithWord(*text_, QLatin1StringView("#DECLARE"));
        if (declaration_) {
            storeFlag_ = false;
            result_.declarations.append(readDeclaration(*text_));
        }

        if (!result_.declarations.isEmpty() && text_->contains(QLatin1StringView(":VAR_"))) {
            changed_ = replacePlaceholders(*text_, result_.declarations);
            text_ = &changed_;
        }

        if (!declaration_ && mayBeDirective(*text_) && startsWithWord(*text_, QLatin1StringView("#IF"))) {
            if (readCondition(*text_, blockStart_))
                return Need::Condition;
            storeFlag_ = negated_;
            changed_ = conditionStatement_;
            text_ = &changed_;
        }
        if (continueBlock())
            return Need::Store;
        return std::nullopt;
    }

    // The rest of the block after its condition; true when its statement is to be stored.
    bool continueBlock()
    {
        if (count_ <= 0 && !declaration_)
            storeFlag_ = true;

        if (hooks_.plsqlFile && text_->startsWith(QLatin1StringView("#PL/SQL#")))
            hooks_.plsqlFile(trimControl(text_->mid(8)));

        if (storeFlag_ && text_->size() >= kShortestStatement)
            return true;
        if (count_ > 0)
            --count_;
        return false;
    }

    // Reads a condition block: its count, the condition and the block's statement; true when the condition
    // is to be run (a condition that is not run does not hold).
    bool readCondition(const QString& text, int blockStart)
    {
        negated_ = startsWithWord(text, QLatin1StringView("#IFNOT"));
        QString rest = text.mid(negated_ ? 6 : 3);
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
        conditionStatement_.clear();
        conditionText_.clear();
        if (endif < 0) {
            result_.notices.append({ScriptNotice::Kind::IfWithoutEndif, blockStart});
            return false;
        }
        conditionText_ = trimControl(rest.left(endif));
        conditionStatement_ = trimControl(afterEndif(rest.mid(endif + 6)));
        return !conditionText_.isEmpty();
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
    int lineNumber_ = 0;
    int blockStart_ = 0;
    bool anySeparator_ = false;
    bool ended_ = false;
    const QString* text_ = nullptr; // the block's text: block_ or changed_
    bool declaration_ = false;
    bool negated_ = false;           // the condition read last is an "#IFNOT"
    QString conditionText_;
    QString conditionStatement_;
    bool holds_ = false;
    bool conditionAnswered_ = false;
};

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

ScriptReading::ScriptReading(ScriptLineSource& source, ScriptReaderHooks hooks)
    : hooks_(std::move(hooks)), state_(std::make_unique<ScriptReaderState>(source, hooks_))
{
}

ScriptReading::~ScriptReading() = default;

ScriptReading::Need ScriptReading::advance()
{
    return state_->advance();
}

const QString& ScriptReading::condition() const
{
    return state_->condition();
}

void ScriptReading::answerCondition(bool holds)
{
    state_->answerCondition(holds);
}

int ScriptReading::counter() const
{
    return state_->counter();
}

const QString& ScriptReading::statement() const
{
    return state_->statement();
}

void ScriptReading::answerStore(const QString& error)
{
    state_->answerStore(error);
}

ScriptReadResult ScriptReading::result()
{
    return state_->result();
}

ScriptReadResult readScript(ScriptLineSource& source, const ScriptReaderHooks& hooks)
{
    ScriptReading reading(source, hooks);
    for (;;) {
        switch (reading.advance()) {
        case ScriptReading::Need::Condition:
            reading.answerCondition(hooks.conditionHolds && hooks.conditionHolds(reading.condition()));
            break;
        case ScriptReading::Need::Store:
            reading.answerStore(hooks.store(reading.counter(), reading.statement()));
            break;
        case ScriptReading::Need::End:
            return reading.result();
        }
    }
}
