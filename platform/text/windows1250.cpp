#include "platform/text/windows1250.h"

#include <QSysInfo>

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

constexpr const char* kCodePage = "WINDOWS-1250";

const char* utf16Name()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

bool isUndefinedByte(unsigned code)
{
    return code == 0x81 || code == 0x83 || code == 0x88 || code == 0x90 || code == 0x98;
}

// One iconv conversion descriptor, closed when it goes out of scope.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of [*in, *in + *inLeft) as it can into [*out, *out + *outLeft); returns errno of the
    // stop (0 when all input was converted).
    int run(char** in, size_t* inLeft, char** out, size_t* outLeft)
    {
        if (iconv(cd_, in, inLeft, out, outLeft) == static_cast<size_t>(-1))
            return errno;
        return 0;
    }

private:
    iconv_t cd_;
};

// The text of bytes through iconv.
QString decodeThroughIconv(const QByteArray& bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    if (bytes.isEmpty())
        return result;

    Converter converter(utf16Name(), kCodePage);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* out = reinterpret_cast<char*>(result.data());
    size_t outLeft = static_cast<size_t>(result.size()) * sizeof(QChar);

    while (inLeft > 0) {
        if (converter.run(&in, &inLeft, &out, &outLeft) == 0)
            break;
        // An undefined byte: it stands for the control character of the same number.
        const QChar c(static_cast<unsigned char>(*in));
        *reinterpret_cast<QChar*>(out) = c;
        out += sizeof(QChar);
        outLeft -= sizeof(QChar);
        ++in;
        --inLeft;
    }
    result.truncate((out - reinterpret_cast<char*>(result.data())) / static_cast<qsizetype>(sizeof(QChar)));
    return result;
}

} // namespace

namespace Windows1250 {

QByteArray encode(const QString& text, bool* exact)
{
    if (exact)
        *exact = true;
    QByteArray result(text.size(), Qt::Uninitialized);
    if (text.isEmpty())
        return result;

    Converter converter(kCodePage, utf16Name());
    char* in = const_cast<char*>(reinterpret_cast<const char*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(QChar);
    char* out = result.data();
    size_t outLeft = static_cast<size_t>(result.size());

    while (inLeft > 0) {
        if (converter.run(&in, &inLeft, &out, &outLeft) == 0)
            break;
        // Stopped at a character the code page has no byte for (or at a lone surrogate at the very end).
        const qsizetype pos = text.size() - static_cast<qsizetype>(inLeft / sizeof(QChar));
        const QChar c = text.at(pos);
        qsizetype units = 1;
        if (isUndefinedByte(c.unicode())) {
            *out = static_cast<char>(c.unicode());
        } else {
            *out = '?';
            if (exact)
                *exact = false;
            if (c.isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
                units = 2;
        }
        ++out;
        --outLeft;
        in += units * sizeof(QChar);
        inLeft -= units * sizeof(QChar);
    }
    result.truncate(out - result.data());
    return result;
}

QString decode(QByteArrayView bytes)
{
    // The code page maps each byte to one character on its own, so a table of the 256 answers decodes any
    // text; it is filled once through iconv.
    static const QString table = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int code = 0; code < 256; ++code)
            all[code] = static_cast<char>(code);
        const QString characters = decodeThroughIconv(all);
        if (characters.size() != 256)
            throw std::runtime_error("iconv does not decode Windows-1250 one character a byte");
        return characters;
    }();
    QString result(bytes.size(), Qt::Uninitialized);
    const QChar* characters = table.constData();
    QChar* out = result.data();
    for (const char byte : bytes)
        *out++ = characters[static_cast<unsigned char>(byte)];
    return result;
}

bool canEncode(const QString& text)
{
    bool exact = true;
    encode(text, &exact);
    return exact;
}

} // namespace Windows1250
