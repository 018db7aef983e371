#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

// A master-detail file (".mdq"): the definitions of the master query and the two detail queries, in this
// order, one block each:
//   owner
//   master table (empty for the master; for a detail the table of the query it follows)
//   table
//   the lines of the query text, then one empty line
//   #
// A query that is not defined has empty owner, master and table lines and its text is the one empty line.

struct MdqQuery {
    QString owner;
    QString masterTable;
    QString table;
    QString text; // lines separated by LF

    bool defined() const { return !owner.isEmpty() && !text.isEmpty(); }
    friend bool operator==(const MdqQuery&, const MdqQuery&) = default;
};

using MdqDefinitions = std::array<MdqQuery, 3>;

// A master-detail file that cannot be read or written; the message names the file and, when reading, the
// line.
class MdqError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lines of the file. Throws MdqError naming `fileName` when a query text holds a line of only "#" (it
// would end its block) or a name holds a line break.
QStringList writeMdq(const MdqDefinitions& queries, const QString& fileName);

// Reads the whole file before anything takes its definitions. Throws MdqError naming `fileName` and the
// line when the file is empty, ends inside a block, a block ends before its three name lines, a line holds
// a NUL character, or text follows the third block.
MdqDefinitions readMdq(const QStringList& lines, const QString& fileName);
