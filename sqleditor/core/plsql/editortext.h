#pragma once

#include <QStringList>

class QsciScintilla;

// Puts lines, joined by LF, into a code editor in UTF-8 mode as its whole text, as QsciScintilla::setText
// does: the undo history is emptied, so the user cannot undo the load into an empty editor. A large text
// goes in at the cost of one copy: nothing is recorded for undo, the text is handed over in pieces into room
// made for all of it, and the editor's per-change notices, which convert the whole text again, are held back
// meanwhile (unless an assistive tool listens); textChanged and linesChanged are emitted once afterwards.
// The lines hold no NUL character.
void setEditorLines(QsciScintilla& editor, const QStringList& lines);
