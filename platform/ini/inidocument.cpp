#include "platform/ini/inidocument.h"

namespace {

// A byte-order mark left inside the text (files joined together) is as invisible as a blank.
bool isBlankOrMark(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0xFEFF);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniDocument::IniDocument(QStringList lines) : lines_(std::move(lines)) {}

QString IniDocument::trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrMark(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrMark(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

IniDocument::Line IniDocument::parse(const QString& text)
{
    Line line;
    qsizetype start = 0;
    while (start < text.size() && isBlankOrMark(text.at(start)))
        ++start;
    if (start == text.size() || text.at(start) == u';')
        return line;
    if (text.at(start) == u'[') {
        const qsizetype close = text.lastIndexOf(u']');
        if (close > start) {
            line.kind = Line::Kind::Section;
            line.name = trimBlanks(QStringView(text).sliced(start + 1, close - start - 1));
        }
        return line;
    }
    const qsizetype equals = text.indexOf(u'=', start);
    if (equals < 0)
        return line;
    line.name = trimBlanks(QStringView(text).sliced(start, equals - start));
    if (!line.name.isEmpty()) {
        line.kind = Line::Kind::Entry;
        line.valueAt = equals + 1;
    }
    return line;
}

qsizetype IniDocument::findSection(const QString& section) const
{
    const QString wanted = trimBlanks(section);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line line = parse(lines_.at(i));
        if (line.kind == Line::Kind::Section && sameName(line.name, wanted))
            return i;
    }
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < lines_.size() && parse(lines_.at(i)).kind != Line::Kind::Section)
        ++i;
    return i;
}

qsizetype IniDocument::findKey(qsizetype header, const QString& key) const
{
    const QString wanted = trimBlanks(key);
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line line = parse(lines_.at(i));
        if (line.kind == Line::Kind::Entry && sameName(line.name, wanted))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::rawValue(const QString& section, const QString& key) const
{
    const qsizetype header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const qsizetype at = findKey(header, key);
    if (at < 0)
        return std::nullopt;
    return lines_.at(at).sliced(parse(lines_.at(at)).valueAt);
}

bool IniDocument::hasSection(const QString& section) const
{
    return findSection(section) >= 0;
}

QStringList IniDocument::keys(const QString& section) const
{
    QStringList result;
    const qsizetype header = findSection(section);
    if (header < 0)
        return result;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line line = parse(lines_.at(i));
        if (line.kind == Line::Kind::Entry && !result.contains(line.name, Qt::CaseInsensitive))
            result.append(line.name);
    }
    return result;
}

QStringList IniDocument::sections() const
{
    QStringList result;
    for (const QString& text : lines_) {
        const Line line = parse(text);
        if (line.kind == Line::Kind::Section && !result.contains(line.name, Qt::CaseInsensitive))
            result.append(line.name);
    }
    return result;
}

void IniDocument::setRawValue(const QString& section, const QString& key, const QString& raw)
{
    const QString name = trimBlanks(key);
    qsizetype header = findSection(section);
    if (header < 0) {
        if (!lines_.isEmpty() && !trimBlanks(lines_.back()).isEmpty())
            lines_.append(QString());
        lines_.append(u'[' + trimBlanks(section) + u']');
        lines_.append(name + u'=' + raw);
        return;
    }
    const qsizetype at = findKey(header, name);
    if (at >= 0) {
        lines_[at] = parse(lines_.at(at)).name + u'=' + raw;
        return;
    }
    // A new key goes after the last entry of the section, so blank lines and comments before the next
    // section stay where they are.
    qsizetype insertAt = header + 1;
    const qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (parse(lines_.at(i)).kind == Line::Kind::Entry)
            insertAt = i + 1;
    lines_.insert(insertAt, name + u'=' + raw);
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    const qsizetype header = findSection(section);
    const qsizetype at = header < 0 ? -1 : findKey(header, key);
    if (at < 0)
        return false;
    lines_.removeAt(at);
    return true;
}

bool IniDocument::removeSection(const QString& section)
{
    bool removed = false;
    for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
        lines_.remove(header, sectionEnd(header) - header);
        removed = true;
    }
    return removed;
}
