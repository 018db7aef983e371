#include "platform/text/textfile.h"

#include "platform/text/windows1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

bool hasNonAscii(QByteArrayView bytes)
{
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Eight bytes at a time.
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ULL)
            return true;
    }
    for (; p < end; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return true;
    return false;
}

const char* find(const char* from, const char* end, char c)
{
    if (from == end)
        return end; // empty bytes may have no storage at all
    const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
    return found ? static_cast<const char*>(found) : end;
}

// Cuts bytes into lines at CR LF, LF or a lone CR and calls take(line) for each, the line end left off, until
// take returns false. CR and LF are the same bytes in both encodings and never part of a UTF-8 sequence, so
// the lines of the bytes are the lines of the text. Returns the first line end, or nothing when the bytes
// have none.
// Room for the lines of bytes: their LF line ends, or their CR ones when there is no LF, and a last line.
qsizetype lineRoom(QByteArrayView bytes)
{
    const qsizetype lineFeeds = std::count(bytes.begin(), bytes.end(), '\n');
    return 1 + (lineFeeds > 0 ? lineFeeds : std::count(bytes.begin(), bytes.end(), '\r'));
}

template <typename Take>
std::optional<QString> forEachLine(QByteArrayView bytes, Take take)
{
    std::optional<QString> firstEnd;
    const char* const end = bytes.data() + bytes.size();
    const char* start = bytes.data();
    const char* nextCr = find(start, end, '\r');
    const char* nextLf = find(start, end, '\n');
    while (start < end) {
        if (nextCr < start)
            nextCr = find(start, end, '\r');
        if (nextLf < start)
            nextLf = find(start, end, '\n');
        const char* const stop = std::min(nextCr, nextLf);
        if (!take(QByteArrayView(start, stop - start)) || stop == end)
            break;
        const bool crlf = *stop == '\r' && stop + 1 < end && stop[1] == '\n';
        if (!firstEnd)
            firstEnd = crlf ? QStringLiteral("\r\n") : QString(QLatin1Char(*stop));
        start = stop + (crlf ? 2 : 1);
    }
    return firstEnd;
}

// The lines of bytes read as UTF-8 (one byte-order mark taken off), or nothing when the bytes are not UTF-8 by
// the rule of TextFile::isUtf8.
std::optional<TextList> utf8List(const QByteArray& bytes)
{
    TextList list;
    list.format.encoding = TextEncoding::Utf8;
    list.format.byteOrderMark = bytes.startsWith(kUtf8Bom);
    if (!list.format.byteOrderMark && !hasNonAscii(bytes))
        return std::nullopt;
    const QByteArrayView body =
        list.format.byteOrderMark ? QByteArrayView(bytes).sliced(kUtf8Bom.size()) : QByteArrayView(bytes);
    // Each line is read on its own, so a U+FEFF starting a line is text, as anywhere but before the text.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    bool valid = true;
    list.lines.reserve(lineRoom(body));
    const std::optional<QString> lineEnd = forEachLine(body, [&](QByteArrayView line) {
        QString text = decoder(line);
        valid = !decoder.hasError();
        list.lines.append(std::move(text));
        return valid;
    });
    if (!valid)
        return std::nullopt;
    if (lineEnd)
        list.format.lineEnd = *lineEnd;
    return list;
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
    return utf8List(bytes).has_value();
}

TextList decode(const QByteArray& bytes)
{
    if (std::optional<TextList> list = utf8List(bytes))
        return std::move(*list);
    TextList list;
    list.lines.reserve(lineRoom(bytes));
    const std::optional<QString> lineEnd = forEachLine(bytes, [&](QByteArrayView line) {
        list.lines.append(Windows1250::decode(line));
        return true;
    });
    if (lineEnd)
        list.format.lineEnd = *lineEnd;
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
