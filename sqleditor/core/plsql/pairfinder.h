#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a found word stands in the text.
struct WordPlace {
    int line = 0;     // from 0
    int column = 0;   // from 0
    int length = 0;

    friend bool operator==(const WordPlace&, const WordPlace&) = default;
};

// The pair finder: for a selected opening word (IF, OPEN, LOOP, FOR, BEGIN or "("), the closing word that
// matches it below, counting nested pairs. The search starts on `line` at `column`, just after the
// selection. Nothing when the selection is not one of the words or no partner follows.
std::optional<WordPlace> findPair(const QStringList& lines, const QString& selection, int line, int column);
