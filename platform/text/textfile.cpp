#include "platform/text/textfile.h"

#include "platform/text/windows1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool hasNonAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool validUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// Every character the bytes hold: a leading U+FEFF is text here, the byte-order mark is already off.
QString utf8Text(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

QString fileError(const QString& path, const QString& action, const QString& reason)
{
    return QStringLiteral("Cannot %1 the file \"%2\": %3").arg(action, path, reason);
}

constexpr QFileDevice::Permissions kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                              | QFileDevice::WriteOther;

// A file or folder that nobody may write counts as read-only even for the superuser, as a read-only
// attribute would; the operating system judges everything else when the file is written.
bool markedReadOnly(const QFileInfo& info)
{
    return !(info.permissions() & kAnyWrite) || !info.isWritable();
}

// Why path cannot be replaced, or an empty string when nothing speaks against it yet.
QString replaceBlocker(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(folder.filePath()));
    if (file.isDir())
        return QStringLiteral("it is a folder");
    if (markedReadOnly(folder))
        return QStringLiteral("the folder \"%1\" is read-only").arg(QDir::toNativeSeparators(folder.filePath()));
    if (file.exists() && markedReadOnly(file))
        return QStringLiteral("the file is read-only");
    return {};
}

} // namespace

namespace TextFile {

bool isUtf8(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return validUtf8(QByteArrayView(bytes).sliced(kUtf8Bom.size()));
    return hasNonAscii(bytes) && validUtf8(bytes);
}

TextList decode(const QByteArray& bytes)
{
    TextList list;
    QString text;
    if (isUtf8(bytes)) {
        list.format.encoding = TextEncoding::Utf8;
        list.format.byteOrderMark = bytes.startsWith(kUtf8Bom);
        const QByteArrayView body = list.format.byteOrderMark ? QByteArrayView(bytes).sliced(kUtf8Bom.size())
                                                              : QByteArrayView(bytes);
        text = utf8Text(body);
    } else {
        text = Windows1250::decode(bytes);
    }

    bool lineEndSeen = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\n' && c != u'\r')
            continue;
        list.lines.append(text.sliced(start, i - start));
        const bool crlf = c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n';
        if (!lineEndSeen) {
            list.format.lineEnd = crlf ? QStringLiteral("\r\n") : QString(c);
            lineEndSeen = true;
        }
        if (crlf)
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        list.lines.append(text.sliced(start));
    return list;
}

QByteArray encode(const QStringList& lines, const TextFormat& format, TextFormat* written)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + format.lineEnd.size();
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += format.lineEnd;
    }

    TextFormat used = format;
    QByteArray bytes;
    if (format.encoding == TextEncoding::Windows1250) {
        bool exact = true;
        bytes = Windows1250::encode(text, &exact);
        // Bytes that would be taken for UTF-8 on reading ("čšž" is such a case) are written as UTF-8 instead.
        if (!exact || isUtf8(bytes)) {
            used.encoding = TextEncoding::Utf8;
            used.byteOrderMark = false;
        }
    }
    if (used.encoding == TextEncoding::Utf8) {
        // A first character U+FEFF would be taken for the byte-order mark on reading; a mark before it keeps it.
        if (text.startsWith(QChar(0xFEFF)))
            used.byteOrderMark = true;
        bytes = text.toUtf8();
        if (used.byteOrderMark)
            bytes.prepend(kUtf8Bom);
    }
    if (written)
        *written = used;
    return bytes;
}

TextList load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TextFileError(fileError(path, QStringLiteral("read"), file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TextFileError(fileError(path, QStringLiteral("read"), file.errorString()).toStdString());
    return decode(bytes);
}

TextFormat save(const QString& path, const QStringList& lines, const std::optional<TextFormat>& format)
{
    TextFormat wanted;
    if (format)
        wanted = *format;
    else if (QFile::exists(path))
        wanted = load(path).format;
    TextFormat used;
    writeAtomically(path, encode(lines, wanted, &used));
    return used;
}

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QString blocker = replaceBlocker(path);
    if (!blocker.isEmpty())
        throw TextFileError(fileError(path, QStringLiteral("write"), blocker).toStdString());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TextFileError(fileError(path, QStringLiteral("write"), file.errorString()).toStdString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw TextFileError(fileError(path, QStringLiteral("write"), file.errorString()).toStdString());
}

} // namespace TextFile
