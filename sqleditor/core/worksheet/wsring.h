#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// The worksheet's in-memory ring of the last 100 statements, positions 1 to 100; an empty text is a free
// position. After 100 comes 1.
class StatementRing {
public:
    static constexpr int size = 100;

    void clear();
    QString at(int position) const; // empty outside 1..100
    void set(int position, const QString& text);

    // Stores a statement that was run: the same text as the newest entry is not stored again.
    void store(const QString& text);
    // The previous or next entry from the one recalled last (or, before any recall, from the newest);
    // nothing when that position is free. A recalled position becomes the current one.
    std::optional<QString> previous();
    std::optional<QString> next();

    // After the stored history was loaded: its newest statement sits at `newest`.
    void setNewest(int position) { m_newest = position; }
    int newest() const { return m_newest; }
    int recalled() const { return m_recalled; }

private:
    std::optional<QString> recall(int position);

    std::array<QString, size + 1> m_entries;
    int m_newest = 0;   // position of the newest entry, 0 while none
    int m_recalled = 0; // position recalled last, 0 while none
};

// One row of the stored history MIVO_UTIL.MIVO_HIST of a user, in slot order.
struct HistoryRow {
    int slot = 0;
    QString text;
};

// What the stored history of a user gives the ring. Slot 0 holds the number of the last written slot;
// when it is no number, `repair` is the text to write into slot 0 (the slot before the first free one),
// and the rows are read again after the repair.
struct HistoryLoad {
    std::optional<QString> repair;
    int last = 0;                  // the last written slot
    QMap<int, QString> positions;  // ring position -> statement; the newest at 100
};
// `repairDone`: slot 0 was already repaired once; then a text that is still no number counts as 0.
HistoryLoad readHistory(const QList<HistoryRow>& rows, bool repairDone);

// The statements of the stored history.
namespace histsql {
// Rows of one user (bind LASTNIK), slot 0 first.
QString load();
// Writes slot 0 of one user (binds ZADNJI, LASTNIK).
QString repair();
// Saves the text (bind NIZ) into the next slot of the logon user, creating the user's 101 rows first.
QString save();
// The history list of one user (bind LASTNIK).
QString list();
// Replaces the text (bind UKAZ) of one slot (bind ZAPST) of one user (bind LASTNIK).
QString update();
// Deletes the statement of one slot (bind ZAPUKAZ) of one user (bind LASTNIK): the later statements move
// one slot down, following the ring, and the last written slot is freed.
QString remove();
} // namespace histsql
