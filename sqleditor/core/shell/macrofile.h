#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The macro file: short texts that the worksheet and the PL/SQL editor insert on a key or from a
// pop-up menu. A line "#k" starts a shortcut macro for the key k, a line "/caption" starts a pop-up
// macro; every other line belongs to the text of the macro started last (lines joined with CR LF).

struct ShortcutMacro {
    QString key; // everything after "#"; the editors use its first character
    QString text;
    bool operator==(const ShortcutMacro&) const = default;
};

struct PopupMacro {
    QString caption;
    QString text;
    bool operator==(const PopupMacro&) const = default;
};

// A macro that would read back differently from the file, which has no escape: a line of its text that
// begins with "#" or "/" would start another macro, a line break in its key or caption would split its head.
struct MacroProblem {
    enum class Kind { Loose, Shortcut, Popup } kind = Kind::Shortcut;
    QString name;   // the key or caption (the line itself for a loose line)
    int line = 0;   // the line of the text, from 1; 0 for the key or caption
    QString text;   // that line
};

struct MacroFile {
    // Lines before the first macro belong to no macro; they are kept and written back first.
    QStringList looseLines;
    QList<ShortcutMacro> shortcuts;
    QList<PopupMacro> popups;

    bool operator==(const MacroFile&) const = default;

    static MacroFile parse(const QStringList& lines);
    // Loose lines, then the shortcut macros, then the pop-up macros, each head line followed by the
    // lines of its text.
    QStringList lines() const;
    // The first macro whose lines() would not parse back as it is (a text's line ends read back as CR LF);
    // nothing when every macro would.
    std::optional<MacroProblem> unwritable() const;

    // Reads the file (UTF-8 when its bytes are valid UTF-8, else Windows-1250); nothing when it does
    // not exist or cannot be read.
    static std::optional<MacroFile> load(const QString& path);
    // Writes the file in the encoding it had (a new file in Windows-1250); throws TextFileError when
    // the file cannot be written.
    void save(const QString& path) const;
};

// The lines of a macro text; a CR LF, a lone CR or a lone LF ends a line. An empty text has none.
QStringList macroTextLines(const QString& text);
