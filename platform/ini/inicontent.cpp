#include "platform/ini/inicontent.h"

namespace {

bool beyondAscii(const QStringList& lines)
{
    for (const QString& line : lines)
        for (const QChar c : line)
            if (c.unicode() >= 0x80)
                return true;
    return false;
}

IniValue::Room roomOf(const TextList& list)
{
    if (list.format.encoding == TextEncoding::Utf8)
        return IniValue::Room::Utf8;
    return beyondAscii(list.lines) ? IniValue::Room::Windows1250 : IniValue::Room::Open;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniContent::IniContent(TextList list) : format_(list.format), room_(roomOf(list))
{
    document_ = IniDocument(std::move(list.lines));
}

std::optional<QString> IniContent::read(const QString& section, const QString& key) const
{
    const std::optional<QString> raw = document_.rawValue(section, key);
    if (!raw)
        return std::nullopt;
    return IniValue::read(*raw);
}

void IniContent::write(const QString& section, const QString& key, const QString& value)
{
    bool needsUtf8 = false;
    const QString raw = IniValue::write(value, room_, &needsUtf8);
    if (needsUtf8) {
        format_.encoding = TextEncoding::Utf8;
        room_ = IniValue::Room::Utf8;
    }
    document_.setRawValue(section, key, raw);
}

QByteArray IniContent::bytes() const
{
    return TextFile::encode(document_.lines(), format_);
}

QString IniContent::nameProblem(const QString& section, const QString& key)
{
    if (IniDocument::trimBlanks(section).isEmpty() || hasLineBreak(section))
        return QStringLiteral("\"%1\" is not a valid section name").arg(section);
    const QString k = IniDocument::trimBlanks(key);
    if (k.isEmpty() || hasLineBreak(key) || key.contains(u'=') || k.startsWith(u'[') || k.startsWith(u';'))
        return QStringLiteral("\"%1\" is not a valid key name").arg(key);
    return {};
}
