#include "platform/ini/inivalue.h"

#include "platform/text/windows1250.h"

namespace {

const QString kMarker = QStringLiteral("%U%");

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// "%" and four hexadecimal digits give one code; any other character, a stray "%" included, stands for itself.
QString unescape(QStringView body)
{
    QString result;
    result.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == u'%' && i + 4 < body.size()) {
            int code = 0;
            bool hex = true;
            for (qsizetype k = 1; k <= 4 && hex; ++k) {
                const int d = hexDigit(body.at(i + k));
                hex = d >= 0;
                code = code * 16 + d;
            }
            if (hex) {
                result.append(QChar(static_cast<char16_t>(code)));
                i += 4;
                continue;
            }
        }
        result.append(body.at(i));
    }
    return result;
}

bool isControl(char16_t u)
{
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
}

bool hasLoneSurrogate(const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// True when no INI file could carry value as plain text that reads back the same.
bool plainTextCannotCarry(const QString& value)
{
    if (value.isEmpty())
        return false;
    if (value.startsWith(kMarker) || isBlank(value.front()) || isBlank(value.back()))
        return true;
    if (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back())
        return true;
    for (const QChar c : value)
        if (isControl(c.unicode()))
            return true;
    return hasLoneSurrogate(value);
}

} // namespace

namespace IniValue {

QString read(const QString& raw)
{
    const QString value = trimBlanks(raw);
    if (value.startsWith(kMarker))
        return unescape(QStringView(value).sliced(kMarker.size()));
    if (value.size() >= 2 && isQuote(value.front()) && value.front() == value.back())
        return value.sliced(1, value.size() - 2);
    return value;
}

QString write(const QString& value, Room room, bool* needsUtf8)
{
    *needsUtf8 = false;
    if (plainTextCannotCarry(value))
        return escape(value);
    if (room == Room::Utf8 || Windows1250::canEncode(value))
        return value;
    if (room == Room::Windows1250)
        return escape(value);
    *needsUtf8 = true;
    return value;
}

QString escape(const QString& value)
{
    QString result = kMarker;
    result.reserve(kMarker.size() + value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value.at(i).unicode();
        const bool blankAtEnd = u == u' ' && (i == 0 || i == value.size() - 1);
        if (blankAtEnd || u == u'%' || u < 0x20 || u > 0x7E) {
            static constexpr char16_t kHex[] = u"0123456789ABCDEF";
            result.append(QChar(u'%'));
            for (int shift = 12; shift >= 0; shift -= 4)
                result.append(QChar(kHex[(u >> shift) & 0xF]));
        } else
            result.append(QChar(u));
    }
    return result;
}

} // namespace IniValue
