#pragma once

#include "platform/text/textfile.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <array>
#include <vector>

// Reads a text file line by line without holding it whole: memory stays at one read buffer plus the
// longest line, which is decoded straight into the caller's text. The encoding follows the rule of TextFile
// and is decided on opening, before the first line, by one streaming pass over the file; lines end as
// TextFile reads them (CR LF, LF or a lone CR), and the lines given are exactly those of TextFile::load on
// the same file.
class LineReader {
public:
    // Throws TextFileError naming the file when it cannot be opened or read.
    explicit LineReader(const QString& path);

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The file's format: its encoding, byte-order mark and first line end.
    const TextFormat& format() const { return format_; }
    qint64 size() const { return size_; }
    // Bytes consumed so far (for progress).
    qint64 position() const { return consumed_; }

    // Writes the next line, without its line end, into text from index at on, making text longer when the
    // line does not fit; the characters of text after the line are left as they happen to be. Returns the
    // line's length, or -1 at the end of the file. Throws TextFileError on a read error.
    qsizetype readLine(QString& text, qsizetype at);

private:
    void scanFormat();
    // Reads more of the file behind the unread bytes; false at the end of the file.
    bool fill();
    [[noreturn]] void fail() const;
    // Searches the unread bytes from scanned on for the end of the line, decoding the single-byte characters
    // on the way into text (byte i of the line into text[at + i]); a UTF-8 line with other than ASCII is
    // only searched (multiByte) and decoded whole by takeLine. The position of the CR or LF, or -1.
    qsizetype scanLine(QString& text, qsizetype at, qsizetype& scanned, bool& multiByte);
    // The line of the first length unread bytes, which end before its CR or LF, in text; its length there.
    qsizetype takeLine(QString& text, qsizetype at, qsizetype length, bool multiByte);

    QString path_;
    QFile file_;
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    TextFormat format_;
    std::vector<char> buffer_;
    qsizetype begin_ = 0;  // first unread byte in buffer_
    qsizetype end_ = 0;    // end of the bytes read into buffer_
    bool atEnd_ = false;
    std::array<char16_t, 256> codePage_{};
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};
