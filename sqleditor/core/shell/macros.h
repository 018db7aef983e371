#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QObject;

// The parsed macros of the program context, as the worksheet and the PL/SQL editor use them.
struct MacroTables {
    QString& mcKeys;              // the key of each shortcut macro, one character each, in file order
    QStringList& mcMacro;         // the text of each shortcut macro, same order
    QStringList& mcMacroHeader;   // the caption of each pop-up macro
    QStringList& stMacro;         // the text of each pop-up macro, same order
    int& nrMacros;                // number of pop-up macros
};

inline constexpr int maxShortcutMacros = 50;
inline constexpr int maxPopupMacros = 25;
inline constexpr int maxPopupCaption = 50;

// Fills the tables from the lines of the macro file, only when nothing was parsed yet in this run.
// Shortcut macros without a key character are skipped; beyond 50 shortcut and 25 pop-up macros the
// rest are ignored; captions are cut to 50 characters.
void parseEditorMacros(const MacroTables& tables, const QStringList& currMacros);

// Parses the macros (once per run) and appends one action per pop-up macro to pmMacros, owned by
// editForma and named "Macro" + its number from 1; triggering it calls onMacro with that number.
void preberiMacroTipke(const MacroTables& tables, const QStringList& currMacros, QObject* editForma,
                       QMenu* pmMacros, const std::function<void(int)>& onMacro);

// The text to insert for a macro: each ":?" becomes the clipboard word (see getClipboard; "?" when
// there is none), as it stands after a blank and with its first letter upper-cased elsewhere;
// newline puts newLine before and after the text.
QString prepareInsertTemplate(bool newline, const QString& niz, const QString& clipboard,
                              const QString& newLine);
// The same with the clipboard's text and a carriage return as the line break.
QString prepareInsertTemplate(bool newline, const QString& niz);

// The clipboard text when it has at most 10 characters, else empty.
QString clipboardWord(const QString& clipboardText);
QString getClipboard();

// The text with the line feed of every CR LF removed.
QString brezNL(const QString& niz);
