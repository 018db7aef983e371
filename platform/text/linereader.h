#pragma once

#include "platform/text/textfile.h"

#include <QFile>
#include <QString>

#include <array>
#include <vector>

// Reads a text file line by line without holding it whole: memory stays at one read buffer plus the
// longest line. The encoding follows the rule of TextFile and is decided on opening, before the first line,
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

    // The next line into line; false at the end of the file. Throws TextFileError on a read error.
    bool readLine(QString& line);

private:
    void scanFormat();
    // Reads more of the file behind the unread bytes; false at the end of the file.
    bool fill();
    [[noreturn]] void fail() const;
    void decodeInto(QString& line, const char* bytes, qsizetype length) const;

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
};
