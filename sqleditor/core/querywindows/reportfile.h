#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class QTemporaryFile;

// A report written line by line as it is made, so that a report of many rows is never held in memory. The
// lines go to a temporary file beside the report; commit() puts it in the report's place in one step, so
// the file named is either the old one or the whole new one, never half of it. A report that is not
// committed is discarded.
//
// Encoding as for every text file of the programs: Windows-1250, or UTF-8 when a line holds a character
// the code page cannot carry or when the Windows-1250 bytes would read back as UTF-8. Lines end with LF.
class ReportFile {
public:
    // Throws TextFileError naming the report when its folder cannot take the file.
    explicit ReportFile(const QString& path);
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    const QString& path() const { return m_path; }

    // Throw TextFileError naming the report when the disk refuses the bytes.
    void addLine(QStringView line);
    void addLines(const QStringList& lines);
    void commit();

private:
    void flush();
    // Appends the line's bytes when it is all ASCII; false (and nothing appended) when it is not.
    bool appendAscii(QStringView line);
    void transcodeToWindows1250();
    [[noreturn]] void fail(const QString& reason) const;

    QString m_path;
    std::unique_ptr<QTemporaryFile> m_file;
    QByteArray m_buffer;           // UTF-8 bytes not yet written
    bool m_nonAscii = false;       // some line holds a character beyond ASCII
    bool m_codePageCarries = true; // Windows-1250 carries every line
    bool m_codePageLooksUtf8 = true; // the Windows-1250 bytes of every non-ASCII line are valid UTF-8
    bool m_committed = false;
};
