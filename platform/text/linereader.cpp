#include "platform/text/linereader.h"

#include "platform/text/windows1250.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>

namespace {

constexpr qsizetype kChunk = 1 << 20;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// A UTF-8 check fed in pieces: strict (no overlong forms, no surrogates, nothing above U+10FFFF).
class Utf8Check {
public:
    void feed(const char* bytes, qsizetype length)
    {
        qsizetype i = 0;
        while (i < length && valid_) {
            if (need_ == 0) {
                while (i + 8 <= length) {
                    std::uint64_t word;
                    std::memcpy(&word, bytes + i, sizeof word);
                    if (word & kHighBits)
                        break;
                    i += 8;
                }
                if (i >= length)
                    break;
                const auto c = static_cast<unsigned char>(bytes[i++]);
                if (c < 0x80)
                    continue;
                nonAscii_ = true;
                start(c);
            } else {
                const auto c = static_cast<unsigned char>(bytes[i++]);
                if (c < low_ || c > high_) {
                    valid_ = false;
                    break;
                }
                low_ = 0x80;
                high_ = 0xBF;
                --need_;
            }
        }
    }

    // True when every byte fed forms valid UTF-8 and at least one is not ASCII.
    bool utf8() const { return valid_ && need_ == 0 && nonAscii_; }
    // False once a byte was found that UTF-8 does not allow: the rest cannot change the verdict.
    bool stillValid() const { return valid_; }

private:
    void start(unsigned char c)
    {
        low_ = 0x80;
        high_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            need_ = 1;
        } else if (c == 0xE0) {
            need_ = 2;
            low_ = 0xA0;
        } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
            need_ = 2;
        } else if (c == 0xED) {
            need_ = 2;
            high_ = 0x9F;
        } else if (c == 0xF0) {
            need_ = 3;
            low_ = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            need_ = 3;
        } else if (c == 0xF4) {
            need_ = 3;
            high_ = 0x8F;
        } else {
            valid_ = false;
        }
    }

    int need_ = 0;
    unsigned char low_ = 0x80;
    unsigned char high_ = 0xBF;
    bool valid_ = true;
    bool nonAscii_ = false;
};

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

bool holdsByte(std::uint64_t word, unsigned char byte)
{
    const std::uint64_t x = word ^ (kOnes * byte);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// The first CR or LF in [from, to), or null; eight bytes at a time while none is among them.
const char* findLineEnd(const char* from, const char* to)
{
    const char* p = from;
    while (to - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (holdsByte(word, '\n') || holdsByte(word, '\r'))
            break;
        p += 8;
    }
    for (; p < to; ++p) {
        if (*p == '\n' || *p == '\r')
            return p;
    }
    return nullptr;
}

} // namespace

LineReader::LineReader(const QString& path) : path_(path), file_(path)
{
    if (!file_.open(QIODevice::ReadOnly))
        fail();
    size_ = file_.size();
    scanFormat();

    const QString table = [] {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        return Windows1250::decode(all);
    }();
    for (int i = 0; i < 256; ++i)
        codePage_[std::size_t(i)] = i < table.size() ? table.at(i).unicode() : char16_t(u'?');
}

void LineReader::fail() const
{
    throw TextFileError(QStringLiteral("Cannot read the file \"%1\": %2")
                            .arg(path_, file_.errorString())
                            .toStdString());
}

void LineReader::scanFormat()
{
    Utf8Check check;
    std::vector<char> chunk(static_cast<std::size_t>(kChunk));
    bool lineEndSeen = false;
    bool pendingCr = false;
    bool first = true;
    for (;;) {
        const qint64 got = file_.read(chunk.data(), kChunk);
        if (got < 0)
            fail();
        if (got == 0)
            break;
        if (first) {
            format_.byteOrderMark = got >= 3 && std::memcmp(chunk.data(), "\xEF\xBB\xBF", 3) == 0;
            first = false;
        }
        check.feed(chunk.data(), got);
        if (!lineEndSeen) {
            if (pendingCr) {
                format_.lineEnd = chunk[0] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
                lineEndSeen = true;
            } else if (const char* end = findLineEnd(chunk.data(), chunk.data() + got)) {
                if (*end == '\n') {
                    format_.lineEnd = QStringLiteral("\n");
                    lineEndSeen = true;
                } else if (end + 1 < chunk.data() + got) {
                    format_.lineEnd = end[1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
                    lineEndSeen = true;
                } else {
                    pendingCr = true;
                }
            }
        }
        if (lineEndSeen && !check.stillValid())
            break;
    }
    if (pendingCr && !lineEndSeen)
        format_.lineEnd = QStringLiteral("\r");
    format_.encoding = check.utf8() ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    if (format_.encoding != TextEncoding::Utf8)
        format_.byteOrderMark = false;
    if (!file_.seek(format_.byteOrderMark ? 3 : 0))
        fail();
    consumed_ = format_.byteOrderMark ? 3 : 0;
    buffer_.resize(std::size_t(kChunk));
}

bool LineReader::fill()
{
    if (atEnd_)
        return false;
    const qsizetype unread = end_ - begin_;
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, std::size_t(unread));
        begin_ = 0;
        end_ = unread;
    }
    if (end_ == qsizetype(buffer_.size()))
        buffer_.resize(buffer_.size() * 2);
    const qint64 got = file_.read(buffer_.data() + end_, qint64(buffer_.size()) - end_);
    if (got < 0)
        fail();
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += got;
    return true;
}

void LineReader::decodeInto(QString& line, const char* bytes, qsizetype length) const
{
    if (format_.encoding == TextEncoding::Utf8) {
        bool ascii = true;
        for (qsizetype i = 0; i < length && ascii; ++i)
            ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
        if (!ascii) {
            line = QString::fromUtf8(bytes, length);
            return;
        }
    }
    line.resize(length);
    char16_t* out = reinterpret_cast<char16_t*>(line.data());
    for (qsizetype i = 0; i < length; ++i)
        out[i] = codePage_[static_cast<unsigned char>(bytes[i])];
}

bool LineReader::readLine(QString& line)
{
    qsizetype scanned = 0; // bytes after begin_ known to hold no line end
    for (;;) {
        const char* data = buffer_.data() + begin_;
        const qsizetype available = end_ - begin_;
        if (const char* end = findLineEnd(data + scanned, data + available)) {
            const qsizetype length = end - data;
            if (*end == '\r' && length + 1 == available && !atEnd_) {
                // A CR at the end of what was read: the next byte decides whether it ends a CR LF.
                fill();
                scanned = length;
                continue;
            }
            decodeInto(line, data, length);
            qsizetype used = length + 1;
            if (*end == '\r' && used < available && data[used] == '\n')
                ++used;
            begin_ += used;
            consumed_ += used;
            return true;
        }
        scanned = available;
        if (!fill()) {
            if (begin_ >= end_)
                return false;
            decodeInto(line, buffer_.data() + begin_, end_ - begin_);
            consumed_ += end_ - begin_;
            begin_ = end_;
            return true;
        }
    }
}
