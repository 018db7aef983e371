#pragma once

#include "platform/text/linereader.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// The triggers the Oracle import program failed to create, rebuilt from its log file. Every statement line of
// the log is quoted and long lines are split; a statement starts at a line holding "CREATE TRIGGER" and ends
// where its BEGIN ... END; blocks close.
namespace tenants {

struct LogStatement {
    QString title;  // the first line, without its double quotes
    QString text;   // the whole statement, its lines joined by CR LF
};

class ImportLogScanner {
public:
    // Takes the next line of the log (without its line end); true when it completed a statement, which
    // statement() then holds until the next line.
    bool addLine(QStringView line);
    const LogStatement& statement() const { return statement_; }
    // Whether a statement was begun and has not ended (at the end of the log: it is not run).
    bool inStatement() const { return inStatement_; }
    // The title of the statement begun and not ended.
    const QString& openTitle() const { return statement_.title; }

    // A line this long or longer (without its double quotes) was split by the import program.
    static constexpr qsizetype kWrappedLength = 77;

private:
    void appendContinuation(QStringView line);

    LogStatement statement_;
    bool inStatement_ = false;
    bool complete_ = false;
    int depth_ = 0;
    bool previousWrapped_ = false;
    QString unquoted_;
};

// A log's statements pulled one at a time: the file is read only as far as the next statement.
class ImportLogReader {
public:
    // Throws TextFileError when the file cannot be opened.
    explicit ImportLogReader(const QString& path);
    // The next complete statement, or nullopt at the end of the log. Throws TextFileError on a read error.
    std::optional<LogStatement> next();
    // At the end: the title of a statement begun and not ended (empty when none).
    QString openTitle() const { return scanner_.inStatement() ? scanner_.openTitle() : QString(); }

private:
    LineReader reader_;
    ImportLogScanner scanner_;
    QString line_;
};

// What the scan of a whole log found: every complete statement was handed over; a statement still open at
// the end is named here, not run.
struct ScanEnd {
    int statements = 0;
    QString openTitle;  // empty when no statement was open
};

// Scans the log line by line, handing each complete statement to `execute`; memory stays bounded by the
// largest statement. Throws TextFileError when the file cannot be read.
ScanEnd scanImportLog(LineReader& reader, const std::function<void(const LogStatement&)>& execute);

} // namespace tenants
