/*
 * Supports a trace viewer with plain functions: they work out the trace folder, find a process's
 * trace files in it, cut a trace back to its head, and prepare a run of the formatter. Apart from
 * one constant table they share no state, so what they return depends on their arguments and the
 * file system. The search reads just the head of a file and matches the process id against it.
 * Failures come back in several forms: a problem text in the result, an empty optional when there
 * is nothing valid to return, and an exception when a trace cannot be opened, read or written
 * while being emptied.
 */
#include "monitor/trace/tracelogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace tracelogic {

namespace {

// A trace file's head lies at its start; a file without "id:" in its first megabyte names no process.
constexpr qint64 kHeadLimit = 1 << 20;
constexpr qint64 kChunk = 8192;
// The process id must lie whole within this many bytes after "id:". readHead and pidMatches both
// count on it, so the bytes kept and the bytes searched stay in step.
constexpr int kAfterId = 20;

bool isWordCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Builds the exception without throwing it. `what` completes the phrase "cannot be", and `file`
// must still hold its last error, because the reason is read from it here.
std::runtime_error fileError(const QString& path, const QFile& file, const char* what)
{
    return std::runtime_error(QStringLiteral("The trace file %1 cannot be %2: %3")
                                  .arg(path, QString::fromLatin1(what), file.errorString())
                                  .toStdString());
}

} // namespace

QString traceFolder(const QString& traceDisk, const QString& traceDir, const QString& userDumpDest)
{
    if (!traceDir.isEmpty())
        return traceDisk.isEmpty() ? traceDir : traceDisk + QLatin1Char(':') + traceDir;
    if (traceDisk.isEmpty() || userDumpDest.isEmpty())
        return userDumpDest;
    return traceDisk + userDumpDest.mid(1, 100);
}

// Tells whether the id stands as a whole word shortly after the first "id:", which also matches
// inside "pid:". Both sides are put in upper case, so letters in an id match in either case. A
// blank id matches nothing.
bool pidMatches(const QByteArray& head, const QString& pid)
{
    const QByteArray wanted = pid.trimmed().toUpper().toLatin1();
    if (wanted.isEmpty())
        return false;
    const qsizetype at = head.indexOf("id:");
    if (at < 0)
        return false;
    const QByteArray after = head.mid(at + 3, kAfterId).toUpper();
    // A rejected hit moves the search on by one byte. For id 12 in " 112 12", the hit at 2 fails
    // because a digit precedes it, and the one at 5 is accepted.
    for (qsizetype from = after.indexOf(wanted); from >= 0; from = after.indexOf(wanted, from + 1)) {
        const qsizetype end = from + wanted.size();
        const bool startsWord = from == 0 || !isWordCharacter(after.at(from - 1));
        const bool endsWord = end >= after.size() || !isWordCharacter(after.at(end));
        // The window may cut a longer number short: one that touches its end is whole only before a
        // non-word character or the end of the text.
        if (!startsWord || !endsWord)
            continue;
        // An id filling window positions 18 and 19 has end 20, so the byte that decides is at + 23
        // in `head`, just outside the window.
        const qsizetype next = at + 3 + end;
        if (end < after.size() || next >= head.size() || !isWordCharacter(head.at(next)))
            return true;
    }
    return false;
}

// Reads no further than needed to judge a file, since traces can be very large. Without "id:" it
// returns what was read up to the limit, and pidMatches then refuses it. A read error ends the
// head just as the end of the file does.
QByteArray readHead(QIODevice& file)
{
    QByteArray head;
    while (head.size() < kHeadLimit) {
        const QByteArray chunk = file.read(kChunk);
        if (chunk.isEmpty())
            break;
        // The last two bytes are searched again because the marker may straddle two chunks: with
        // "i" as byte 8191 and "d:" opening the next chunk, the search from 8190 still finds it.
        const qsizetype searchFrom = qMax<qsizetype>(0, head.size() - 2);
        head += chunk;
        const qsizetype at = head.indexOf("id:", searchFrom);
        if (at >= 0) {
            // The characters after it, and one more to see where the number ends.
            while (head.size() < at + 3 + kAfterId + 1) {
                const QByteArray more = file.read(at + 3 + kAfterId + 1 - head.size());
                if (more.isEmpty())
                    break;
                head += more;
            }
            return head.left(at + 3 + kAfterId + 1);
        }
    }
    return head;
}

// A `problem` means the folder could not be searched at all. A file that cannot be opened does not
// end the search; its name goes into `unreadable`. Both lists hold bare names in name order,
// without the folder.
TraceSearch findTraceFiles(const QString& folder, const QString& pid)
{
    TraceSearch search;
    const QFileInfo info(folder);
    if (folder.isEmpty()) {
        search.problem = QStringLiteral("No trace folder is set and the server did not name one.");
        return search;
    }
    if (!info.exists() || !info.isDir()) {
        search.problem = QStringLiteral("The trace folder %1 does not exist.").arg(folder);
        return search;
    }
    // On a directory the execute permission is what allows the files inside it to be opened, so
    // reading the list of names is not enough.
    if (!info.isReadable() || !info.isExecutable()) {
        search.problem = QStringLiteral("The trace folder %1 cannot be read.").arg(folder);
        return search;
    }
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.trc")});
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (!name.endsWith(QStringLiteral(".trc"), Qt::CaseInsensitive))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            search.unreadable.append(name);
            continue;
        }
        if (pidMatches(readHead(file), pid))
            search.matches.append(name);
    }
    return search;
}

// Keeps everything through the end of the first "pid:" line and adds one blank line in the same
// line-end style: "a\npid: 7\nrest" becomes "a\npid: 7\n\n". Without that marker there is no
// result.
std::optional<QByteArray> emptiedHead(const QByteArray& content)
{
    const qsizetype at = content.indexOf("pid:");
    if (at < 0)
        return std::nullopt;
    for (qsizetype i = at; i < content.size(); ++i) {
        if (content.at(i) == '\n')
            return content.left(i + 1) + '\n';
        if (content.at(i) == '\r') {
            if (i + 1 < content.size() && content.at(i + 1) == '\n')
                return content.left(i + 2) + "\r\n";
            return content.left(i + 1) + '\r';
        }
    }
    return content + "\n\n";
}

// Cuts the trace in place and returns the bytes it now holds. When no "pid:" is found the result
// is empty and the file is left unchanged.
std::optional<QByteArray> emptyTraceFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        throw fileError(path, file, "opened");
    QByteArray content;
    for (;;) {
        const QByteArray chunk = file.read(kChunk);
        // An empty read means either the end of the file or a failure. Only the file's error state
        // tells them apart, and a failure must not lead to a cut based on partial content.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                throw fileError(path, file, "read");
            break;
        }
        content += chunk;
        // The line is whole once a line end follows it with one more byte (a CR may be followed by its LF).
        const qsizetype at = content.indexOf("pid:");
        qsizetype end = at < 0 ? -1 : at;
        while (end >= 0 && end < content.size() && content.at(end) != '\n' && content.at(end) != '\r')
            ++end;
        // If a chunk ends in "pid: 7\r", end is 6 of 7 bytes and reading goes on; otherwise
        // emptiedHead would take the CR for a complete line end and miss the LF after it.
        if (at >= 0 && end + 1 < content.size())
            break;
        if (at < 0 && content.size() > kHeadLimit)
            break;
    }
    const std::optional<QByteArray> head = emptiedHead(content);
    if (!head)
        return std::nullopt;
    // Reading has moved the position, so it goes back to the start first. The new head overwrites
    // the old bytes, and the resize then drops the rest of the trace.
    if (!file.seek(0) || file.write(*head) != head->size() || !file.resize(head->size()) || !file.flush())
        throw fileError(path, file, "written");
    return head;
}

// The two file names come first because the formatter takes them by position. Recording leaves out
// explain and sort even when they are set. There is no result when `print` is neither "ALL" nor a
// whole number, so an empty value is refused as well.
std::optional<QStringList> formatterArguments(const FormatterOptions& options)
{
    QStringList arguments{options.traceFile, options.outputFile};
    if (options.record) {
        arguments.append(QStringLiteral("record=") + options.recordFile);
    } else {
        if (options.explain)
            arguments.append(QStringLiteral("explain=/@") + options.server);
        if (!options.sort.isEmpty())
            arguments.append(QStringLiteral("sort=(") + options.sort + QLatin1Char(')'));
    }
    if (options.print != QStringLiteral("ALL")) {
        bool number = false;
        options.print.trimmed().toLongLong(&number);
        if (!number)
            return std::nullopt;
        arguments.append(QStringLiteral("print=") + options.print.trimmed());
    }
    // The formatter's defaults include system statements and aggregate equal ones, so these two
    // options are passed just to turn that off.
    if (!options.sys)
        arguments.append(QStringLiteral("sys=no"));
    if (!options.aggregate)
        arguments.append(QStringLiteral("aggregate=no"));
    return arguments;
}

// A name with a slash is taken as a path and not searched for. Otherwise ORACLE_HOME/bin comes
// before the search path, and the first runnable file wins. Exactly one of the two result fields
// is filled.
FormatterProgram findFormatter(const QString& program, const QString& oracleHome, const QString& searchPath)
{
    const auto runnable = [](const QString& path) {
        // Directories usually carry the execute permission too, so the check for a regular file is
        // needed.
        const QFileInfo info(path);
        return info.isFile() && info.isExecutable();
    };
    if (program.trimmed().isEmpty())
        return {{}, QStringLiteral("No trace formatter program is set (Tkprof EXE).")};
    if (program.contains(QLatin1Char('/'))) {
        if (runnable(program))
            return {program, {}};
        return {{}, QStringLiteral("The trace formatter %1 does not exist or cannot be run.").arg(program)};
    }
    QStringList searched;
    if (!oracleHome.isEmpty()) {
        const QString inHome = QDir(oracleHome).filePath(QStringLiteral("bin/") + program);
        if (runnable(inHome))
            return {inHome, {}};
        searched.append(QDir(oracleHome).filePath(QStringLiteral("bin")));
    } else {
        searched.append(QStringLiteral("ORACLE_HOME/bin (ORACLE_HOME is not set)"));
    }
    for (const QString& folder : searchPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString candidate = QDir(folder).filePath(program);
        if (runnable(candidate))
            return {candidate, {}};
        searched.append(folder);
    }
    return {{}, QStringLiteral("The trace formatter %1 was not found. Searched: %2.")
                    .arg(program, searched.join(QStringLiteral(", ")))};
}

const QList<SortKey>& sortKeys()
{
    static const QList<SortKey> keys = {
        {"PRSCNT", "PRSCNT - Number of times parsed"},
        {"PRSCPU", "PRSCPU - CPU time spent parsing"},
        {"PRSELA", "PRSELA - Elapsed time spent parsing"},
        {"PRSDSK", "PRSDSK - Nr.of ph.reads from disk during parse"},
        {"PRSQRY", "PRSQRY - Nr.of consistent mode block reads during parse"},
        {"PRSCU", "PRSCU - Nr.of current mode block reads during parse"},
        {"PRSMIS", "PRSMIS - Nr.of library cache misses during parse"},
        {"EXEQRY", "EXEQRY - Nr.of consistent mode block reads during execute"},
        {"EXECNT", "EXECNT - Number of executes"},
        {"EXECPU", "EXECPU - CPU time spent executing"},
        {"EXEELA", "EXEELA - Elapsed time spent executing"},
        {"EXECU", "EXECU - Nr.of current mode block reads during execute"},
        {"EXEDSK", "EXEDSK - Nr.of psh.reads from disk during execute"},
        {"EXEROW", "EXEROW - Nr.of rows processed during execute"},
        {"EXEMIS", "EXEMIS - Nr.of library cache misses during execute"},
        {"FCHCPU", "FCHCPU - CPU time spent fetching"},
        {"FCHQRY", "FCHQRY - Nr.of consistent mode block reads during fetch"},
        {"FCHCU", "FCHCU - Nr.of current mode block reads during fetch"},
        {"FCHELA", "FCHELA - Elapsed time spent fetching"},
        {"FCHDSK", "FCHDSK - Nr.of psh.reads from disk during fetch"},
        {"FCHCNT", "FCHCNT - Number of fetches"},
        {"FCHROW", "FCHROW - Number of rows fetched"},
    };
    return keys;
}

QStringList sortItems(const QString& list)
{
    QStringList items;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    }
    return items;
}

// Removes the first entry equal to the key, ignoring blanks around it, or appends the key when
// there is none: "PRSCNT,EXECPU" toggled with "PRSCNT" gives "EXECPU", and toggling again gives
// "EXECPU,PRSCNT". The other entries keep their order and spacing.
QString toggleSortKey(const QString& list, const QString& key)
{
    QStringList items = list.split(QLatin1Char(','));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).trimmed() == key) {
            items.removeAt(i);
            const QString rest = items.join(QLatin1Char(','));
            // Taking the key out of ",PRSCNT," leaves two empty entries, which join to a lone
            // comma; that counts as an empty list.
            return rest == QStringLiteral(",") ? QString() : rest;
        }
    }
    return list.isEmpty() ? key : list + QLatin1Char(',') + key;
}

} // namespace tracelogic
