#include "sqleditor/core/plsql/pairfinder.h"

namespace {

struct PairWords {
    const char* selection;
    const char* opening;
    const char* closing;
    bool keywords;
};

constexpr PairWords kPairs[] = {
    {"IF", "IF ", "END IF", true},     {"OPEN", "OPEN", "CLOSE", true},  {"LOOP", "LOOP", "END LOOP", true},
    {"FOR", "FOR", "END LOOP", true},  {"BEGIN", "BEGIN", "END", true},  {"(", "(", ")", false},
};

bool onlyBlanks(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

// `keywordPos`: where the word first counts in `text` from `from`, or -1. With keyword rules an opening
// word counts only with nothing but blanks before it (or "ELSE" before IF), and a closing word only when
// the next character after it that is not a blank is ";".
qsizetype keywordPos(const QString& text, qsizetype from, const QString& word, bool keywords, bool opening,
                     bool afterElse)
{
    for (qsizetype at = text.indexOf(word, from); at >= 0; at = text.indexOf(word, at + 1)) {
        if (!keywords)
            return at;
        if (opening) {
            const QString before = text.mid(from, at - from);
            return onlyBlanks(before) || (afterElse && before.trimmed() == QLatin1String("ELSE")) ? at : -1;
        }
        qsizetype next = at + word.size();
        while (next < text.size() && (text.at(next) == QLatin1Char(' ') || text.at(next) == QLatin1Char('\t')))
            ++next;
        if (next < text.size() && text.at(next) == QLatin1Char(';'))
            return at;
    }
    return -1;
}

} // namespace

std::optional<WordPlace> findPair(const QStringList& lines, const QString& selection, int line, int column)
{
    const QString selected = selection.trimmed();
    const PairWords* pair = nullptr;
    for (const PairWords& candidate : kPairs)
        if (selected == QLatin1String(candidate.selection))
            pair = &candidate;
    if (pair == nullptr)
        return std::nullopt;
    const QString opening = QLatin1String(pair->opening);
    const QString closing = QLatin1String(pair->closing);
    const bool afterElse = selected == QLatin1String("IF");
    int depth = 1;
    for (int l = line; l < lines.size(); ++l) {
        const QString text = lines.at(l).toUpper();
        qsizetype from = l == line ? column : 0;
        while (from <= text.size()) {
            const qsizetype open = keywordPos(text, from, opening, pair->keywords, true, afterElse);
            const qsizetype close = keywordPos(text, from, closing, pair->keywords, false, afterElse);
            if (open < 0 && close < 0)
                break;
            if (open >= 0 && (close < 0 || open < close)) {
                ++depth;
                from = open + opening.size();
                continue;
            }
            if (--depth == 0)
                return WordPlace{l, int(close), int(closing.size())};
            from = close + closing.size();
        }
    }
    return std::nullopt;
}
