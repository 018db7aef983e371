#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The worksheet's statement builders and text tools, apart from any window: the anonymous block that
// calls a stored procedure or function, the SELECT of one table, the conversion of a source-code string
// literal into SQL lines, the result grid as text and the macro keys of the editor.

// ---- the call block ----

// Where a node of the procedure tree points: "owner.object" for a procedure or function, a member of the
// package node "owner.PACKAGE". The package is "A" (any) outside a package.
struct CallTarget {
    QString owner;   // upper case
    QString package;
    QString object;
    bool valid = false; // the text had a "." to split
};
// `text` is the node's text; `parentText` is the package node's text for a package member, else empty.
CallTarget callTarget(const QString& text, const QString& parentText);
// The name the block calls: the node's text, or for a member the package node's text + "." + its own.
QString calledName(const QString& text, const QString& parentText);

// A row of all_arguments as the parameter grid shows it.
struct ParamRow {
    QString name;     // empty for a function's return value
    QString dataType; // lower case
    QString inOut;    // "IN", "OUT" or "IN/OUT"
    QString value;    // typed by the user

    bool operator==(const ParamRow&) const = default;
};
// The grid rows of the arguments read: the row of a procedure without arguments (no name, "IN") is left
// out and the data type is lower-cased.
QList<ParamRow> parameterRows(const QList<ParamRow>& arguments);

// The anonymous block that calls `name` with the grid's rows (`gridShown` false: without arguments).
// A row without a name marks a function, whose result is printed with dbms_output (through to_char
// unless it is a character type); OUT and IN/OUT arguments get variables of their own.
QString callBlock(const QString& name, const QList<ParamRow>& rows, bool gridShown, const QString& newLine);

// ---- the SELECT of one table ----

struct SelectColumn {
    bool shown = false; // the Show cell is "+"
    QString name;
    QString type;
    QString filter;
};
inline constexpr int selectLineWidth = 90;
// The lines of the SELECT: "select ", the select list in lines of at most 90 characters, the FROM line and
// the WHERE line of the filters. `live` selects ROWID through the alias xxx, so the grid can edit the rows.
QStringList selectStatement(const QList<SelectColumn>& columns, const QString& owner, const QString& table,
                            bool live);
// The condition of one filter, or empty when the filter is empty.
QString filterCondition(const QString& column, const QString& type, const QString& filter);

// ---- text tools ----

// A string literal of source code, its pieces joined by "#$D#$A" (CR LF) or "#$A" (LF), as SQL lines;
// nothing when the text has no "#$D#$A".
std::optional<QStringList> delphiStringLines(const QString& text);

// The result grid as text: ">>>", the column titles each followed by three blanks, 80 "-" and one line per
// row with the cells joined by `separator`.
QStringList gridText(const QStringList& titles, const QList<QStringList>& rows, const QString& separator);

// Any line breaks of `text` (CR LF, lone CR or lone LF) as CR LF, the editor's own.
QString editorLineBreaks(const QString& text);

// ---- macro keys ----

// The macro keys of the editor: a character of the macro key list typed briefly types the character, held
// down it types the key's macro once. Fed with the characters typed (repeats included) and the key
// releases; the clock gives milliseconds.
class WorksheetMacroKeys {
public:
    using Clock = std::function<qint64()>;
    static constexpr double holdMilliseconds = 259.2; // 3e-6 days

    explicit WorksheetMacroKeys(Clock clock = {});

    // What to do with a typed character.
    struct Press {
        QString before;  // a pending character to insert first
        bool swallow = false;
        int macro = -1;  // insert the macro of this key (its position in the key list)
    };
    Press press(QChar typed, const QString& keys);
    // A key released (not an automatic repeat, not with Alt or Ctrl alone): the pending character to
    // insert when no macro was typed for it.
    QString release();

private:
    void clear();

    Clock m_clock;
    QChar m_lastKey;       // null when nothing is pending
    qint64 m_currNow = -1; // time of the first press of the pending key
    bool m_lastMacro = false;
};
