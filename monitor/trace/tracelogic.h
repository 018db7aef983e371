#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// The trace window's rules that need no window: where the trace files lie, which file a server process
// wrote, emptying a trace file, the trace formatter's program and arguments, and its sort list.
namespace tracelogic {

// The trace folder: the configured folder (after the disk and a colon when a disk is set), else the server's
// user_dump_dest with the disk in place of its first character when a disk is set.
QString traceFolder(const QString& traceDisk, const QString& traceDir, const QString& userDumpDest);

// Whether the text that follows the first "id:" of a trace file's head names the process `pid`: the 20
// characters after it hold `pid` as a whole number (34 does not match 345). An empty pid matches nothing.
bool pidMatches(const QByteArray& head, const QString& pid);

// Reads `file` up to its first "id:" and the 20 characters after it (or to its end when it has none).
QByteArray readHead(QIODevice& file);

// The trace files ("*.trc" in any case) of a folder whose head names the process.
struct TraceSearch {
    QStringList matches; // file names, without the folder
    QString problem;     // the folder is missing or cannot be read; empty when it was searched
    QStringList unreadable; // files that could not be opened
};
TraceSearch findTraceFiles(const QString& folder, const QString& pid);

// The start of a trace file kept when it is emptied: its lines up to and including the first that contains
// "pid:", then one empty line, with the file's own line ends. Nothing when no line contains "pid:".
std::optional<QByteArray> emptiedHead(const QByteArray& content);

// Empties the trace file in place, keeping its head: the server holds the file open, so the same file is
// rewritten and cut, never replaced. Returns the kept text, nothing when the file has no "pid:" line (it is
// then left as it was). Throws std::runtime_error naming the file when it cannot be read or written.
std::optional<QByteArray> emptyTraceFile(const QString& path);

// The options of one formatter run.
struct FormatterOptions {
    QString traceFile;
    QString outputFile;
    QString recordFile;
    bool record = false;
    bool explain = false;
    QString server;       // the database explain plans are made on
    QString sort;         // the sort list, empty for none
    QString print = QStringLiteral("ALL");
    bool sys = false;
    bool aggregate = true;
};

// The formatter's arguments in order: the trace file, the output file, then "record=" or the explain and
// sort options, "print=", "sys=no" and "aggregate=no". Explain logs on with the client's external password
// store ("explain=/@server"), so no password is ever an argument. Nothing when "print" is neither "ALL" nor
// a whole number.
std::optional<QStringList> formatterArguments(const FormatterOptions& options);

// Where the formatter's program is: as given when the name holds a "/", else in ORACLE_HOME/bin, else on
// the PATH.
struct FormatterProgram {
    QString path;    // empty when not found
    QString problem; // names the program and the places searched
};
FormatterProgram findFormatter(const QString& program, const QString& oracleHome, const QString& searchPath);

// The sort keys of the formatter with their captions, in the order of the dialog's boxes.
struct SortKey {
    QString key;
    QString caption;
};
const QList<SortKey>& sortKeys();

// The items of a sort list: split at "," with blanks trimmed, empty items left out.
QStringList sortItems(const QString& list);
// The list with `key` added at its end (after a comma when not empty) or, when it holds the key as an item,
// without it and the comma that joined it.
QString toggleSortKey(const QString& list, const QString& key);

} // namespace tracelogic
