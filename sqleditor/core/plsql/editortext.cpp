#include "sqleditor/core/plsql/editortext.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QByteArray>
#include <QStringEncoder>

namespace {

// Bytes handed to the editor at a time.
constexpr qsizetype kPieceBytes = 1 << 16;

// The size of the lines joined by LF in UTF-8 (a surrogate counted as two bytes, the half of its pair).
qsizetype utf8Size(const QStringList& lines)
{
    qsizetype size = lines.isEmpty() ? 0 : lines.size() - 1;
    for (const QString& line : lines)
        for (const QChar c : line)
            size += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return size;
}

// Appends the lines joined by LF to the editor in UTF-8, a piece at a time, so that the whole text is never
// held a second time on the way in.
void appendLines(QsciScintilla& editor, const QStringList& lines)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    qsizetype used = 0;
    const auto hand = [&] {
        if (used > 0)
            editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(used),
                                 piece.constData());
        used = 0;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const qsizetype room = encoder.requiredSpace(line.size()) + 1;
        if (used + room > piece.size()) {
            hand();
            if (room > piece.size())
                piece.resize(room);
        }
        char* out = piece.data() + used;
        if (i > 0)
            *out++ = '\n';
        out = encoder.appendToBuffer(out, line);
        used = out - piece.constData();
    }
    hand();
}

} // namespace

void setEditorLines(QsciScintilla& editor, const QStringList& lines)
{
    Q_ASSERT(editor.isUtf8());
    const bool readOnly = editor.isReadOnly();
    editor.setReadOnly(false);
    const bool quiet = !QAccessible::isActive();
    const long eventMask = editor.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK);
    if (quiet)
        editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    const long collectUndo = editor.SendScintilla(QsciScintillaBase::SCI_GETUNDOCOLLECTION);
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    editor.SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    // Room for the whole text at once: growing step by step would copy what is already in each time.
    editor.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(utf8Size(lines) + 1));
    if (quiet) {
        appendLines(editor, lines);
    } else {
        // For an assistive tool the editor converts all the text before each insertion: one insertion then.
        const QByteArray text = lines.join(QLatin1Char('\n')).toUtf8();
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(text.size()),
                             text.constData());
    }
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, collectUndo);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    if (quiet)
        editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, eventMask);
    editor.setReadOnly(readOnly);
    if (quiet) {
        emit editor.textChanged();
        emit editor.linesChanged();
    }
}
