#pragma once

#include "platform/text/textfile.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <array>
#include <vector>

// Reads a text file line by line without holding it whole: memory stays at one read buffer plus the
// longest line, decoded into a buffer that each line reuses. The encoding follows the rule of TextFile and is decided on opening, before the first line,
// by one streaming pass over the file; lines end as TextFile reads them (CR LF, LF or a lone CR), and the
// lines given are exactly those of TextFile::load on the same file.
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

    // The next line; false at the end of the file. The view stays valid until the next call. Throws
    // TextFileError on a read error.
    bool readLine(QStringView& line);

private:
    void scanFormat();
    // Reads more of the file behind the unread bytes; false at the end of the file.
    bool fill();
    [[noreturn]] void fail() const;
    // Searches the unread bytes from scanned_ for the end of the line, decoding the single-byte characters
    // on the way into line_ (its unit i is byte i of the line); the position of the CR or LF, or -1.
    qsizetype scanLine();
    // The line of the first length unread bytes, which end before its CR or LF.
    QStringView takeLine(qsizetype length);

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
    // The line being read, decoded as far as scanned_; a UTF-8 line with other than ASCII is decoded whole
    // when its end is found (multiByte_).
    std::vector<char16_t> line_;
    qsizetype scanned_ = 0;
    bool multiByte_ = false;
    QStringDecoder utf8_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};
