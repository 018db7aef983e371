#include "sqleditor/utilities/tenants/importlog.h"

#include "platform/text/linereader.h"

namespace tenants {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void removeQuotes(QStringView line, QString& into)
{
    into.clear();
    into.reserve(line.size());
    for (QChar c : line)
        if (c != QLatin1Char('"'))
            into.append(c);
}

bool hasBegin(QStringView text)
{
    return text.contains(u"BEGIN", Qt::CaseInsensitive);
}

bool hasEnd(QStringView text)
{
    return text.contains(u"END;", Qt::CaseInsensitive);
}

} // namespace

bool ImportLogScanner::addLine(QStringView line)
{
    if (complete_) {
        complete_ = false;
        statement_ = {};
    }
    if (!inStatement_) {
        if (!line.contains(u"CREATE TRIGGER"))
            return false;
        removeQuotes(line, unquoted_);
        statement_.title = unquoted_;
        statement_.text = unquoted_;
        inStatement_ = true;
        depth_ = 0;
    } else {
        removeQuotes(line, unquoted_);
        if (previousWrapped_ && !hasEnd(unquoted_)) {
            appendContinuation(unquoted_);
        } else {
            statement_.text += kCrLf;
            statement_.text += unquoted_;
        }
    }
    // The first line counts too: "CREATE TRIGGER ... BEGIN" opens the trigger's block.
    if (hasBegin(unquoted_))
        ++depth_;
    const bool ends = hasEnd(unquoted_);
    if (ends)
        --depth_;
    previousWrapped_ = unquoted_.size() >= kWrappedLength;
    if (ends && depth_ <= 0) {
        inStatement_ = false;
        complete_ = true;
        previousWrapped_ = false;
        return true;
    }
    return false;
}

void ImportLogScanner::appendContinuation(QStringView line)
{
    // The import program starts a continuation with a blank of its own: the text from the first blank on (all
    // of it when it begins with one) without that blank goes on where the wrapped line stopped.
    QStringView rest = line;
    if (!rest.startsWith(QLatin1Char(' '))) {
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        rest = blank < 0 ? QStringView() : rest.mid(blank);
    }
    statement_.text += rest.mid(1);
}

ScanEnd scanImportLog(LineReader& reader, const std::function<void(const LogStatement&)>& execute)
{
    ImportLogScanner scanner;
    ScanEnd end;
    QString line;
    for (qsizetype length = reader.readLine(line, 0); length >= 0; length = reader.readLine(line, 0)) {
        if (scanner.addLine(QStringView(line).left(length))) {
            ++end.statements;
            execute(scanner.statement());
        }
    }
    if (scanner.inStatement())
        end.openTitle = scanner.openTitle();
    return end;
}

} // namespace tenants
