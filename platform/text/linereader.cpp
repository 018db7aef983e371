#include "platform/text/linereader.h"

#include "platform/text/windows1250.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Small enough that what is read is still in the processor's cache when it is decoded, and below the size
// from which the allocator maps fresh pages for each reader.
constexpr qsizetype kChunk = 1 << 16;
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

// True when all eight bytes are ASCII from 0x0E on: no line end, no other control that needs a look, nothing
// to decode but widening.
bool plainAscii(std::uint64_t word)
{
    return (((word - kOnes * 0x0E) | word) & kHighBits) == 0;
}

// Decodes the single-byte characters from i on into out up to the first CR or LF, or, in a UTF-8 file, the
// first byte above ASCII; returns where it stopped, or where fewer than sixteen bytes are left before limit
// (the caller goes on a byte at a time). Sixteen bytes at a time are widened whole, the ones above ASCII
// before the line end then put right from the code page: a line end costs one look, and letters of the code
// page and control characters such as a tab none of their own. The block that holds the line end is widened
// whole: the caller writes the line end and the bytes after it again.
qsizetype widenToLineEnd(const char* data, char16_t* out, qsizetype i, qsizetype limit,
                         const std::array<char16_t, 256>& codePage, bool utf8)
{
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (limit - i >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
        const auto ends = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        const auto high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        if ((ends | high) == 0) {
            i += 16;
            continue;
        }
        unsigned decode = ends == 0 ? high : high & ((ends & (0u - ends)) - 1);
        if (decode != 0) {
            if (utf8)
                return i + std::countr_zero(decode);
            do {
                const qsizetype at = i + std::countr_zero(decode);
                out[at] = codePage[static_cast<unsigned char>(data[at])];
                decode &= decode - 1;
            } while (decode != 0);
        }
        if (ends != 0)
            return i + std::countr_zero(ends);
        i += 16;
    }
#else
    (void)codePage;
    (void)utf8;
#endif
    while (limit - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, sizeof word);
        if (!plainAscii(word))
            break;
        unsigned char bytes[8];
        std::memcpy(bytes, &word, sizeof bytes);
        for (int k = 0; k < 8; ++k)
            out[i + k] = bytes[k];
        i += 8;
    }
    for (; i < limit; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c < 0x0E || c >= 0x80)
            break;
        out[i] = c;
    }
    return i;
}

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
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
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
    // The read buffer serves the scan; reading the lines starts again from the beginning.
    buffer_.resize(std::size_t(kChunk));
    bool lineEndSeen = false;
    bool pendingCr = false;
    bool first = true;
    for (;;) {
        const qint64 got = file_.read(buffer_.data(), kChunk);
        if (got < 0)
            fail();
        if (got == 0)
            break;
        if (first) {
            format_.byteOrderMark = got >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0;
            first = false;
        }
        check.feed(buffer_.data(), got);
        if (!lineEndSeen) {
            if (pendingCr) {
                format_.lineEnd = buffer_[0] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
                lineEndSeen = true;
            } else if (const char* end = findLineEnd(buffer_.data(), buffer_.data() + got)) {
                if (*end == '\n') {
                    format_.lineEnd = QStringLiteral("\n");
                    lineEndSeen = true;
                } else if (end + 1 < buffer_.data() + got) {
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

// Kept inside readLine: a call a line costs more than the scan of a short line.
[[gnu::always_inline]] inline qsizetype LineReader::scanLine(QString& text, qsizetype at, qsizetype& scanned, bool& multiByte)
{
    const char* data = buffer_.data() + begin_;
    const qsizetype available = end_ - begin_;
    const auto searchOnly = [&](qsizetype from) {
        const char* end = findLineEnd(data + from, data + available);
        scanned = end ? end - data : available;
        return end ? scanned : qsizetype(-1);
    };
    if (multiByte)
        return searchOnly(scanned);
    qsizetype i = scanned;
    for (;;) {
        char16_t* out = reinterpret_cast<char16_t*>(text.data()) + at;
        const qsizetype limit = std::min(available, text.size() - at);
        while (i < limit) {
            i = widenToLineEnd(data, out, i, limit, codePage_, format_.encoding == TextEncoding::Utf8);
            if (i >= limit)
                break;
            const auto c = static_cast<unsigned char>(data[i]);
            if (c == '\n' || c == '\r') {
                scanned = i;
                return i;
            }
            if (c >= 0x80 && format_.encoding == TextEncoding::Utf8) {
                multiByte = true;
                return searchOnly(i);
            }
            out[i] = codePage_[c];
            ++i;
        }
        if (i >= available) {
            scanned = i;
            return -1;
        }
        text.resize(std::max(2 * text.size(), at + i + 256));
    }
}

qsizetype LineReader::takeLine(QString& text, qsizetype at, qsizetype length, bool multiByte)
{
    if (!multiByte)
        return length;
    if (text.size() < at + length)
        text.resize(at + length);
    QChar* start = text.data() + at;
    return utf8_.appendToBuffer(start, QByteArrayView(buffer_.data() + begin_, length)) - start;
}

qsizetype LineReader::readLine(QString& text, qsizetype at)
{
    qsizetype scanned = 0;
    bool multiByte = false;
    for (;;) {
        const qsizetype end = scanLine(text, at, scanned, multiByte);
        if (end >= 0) {
            const char* data = buffer_.data() + begin_;
            const qsizetype available = end_ - begin_;
            if (data[end] == '\r' && end + 1 == available && !atEnd_) {
                // A CR at the end of what was read: the next byte decides whether it ends a CR LF.
                fill();
                continue;
            }
            const qsizetype length = multiByte ? takeLine(text, at, end, multiByte) : end;
            qsizetype used = end + 1;
            if (data[end] == '\r' && used < available && data[used] == '\n')
                ++used;
            begin_ += used;
            consumed_ += used;
            return length;
        }
        if (!fill()) {
            if (begin_ >= end_)
                return -1;
            const qsizetype length = takeLine(text, at, end_ - begin_, multiByte);
            consumed_ += end_ - begin_;
            begin_ = end_;
            return length;
        }
    }
}
