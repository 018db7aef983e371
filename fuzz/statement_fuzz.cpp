// Worksheet statement preparation: the text sent is the editor's text from its first statement character on,
// and every line and position the server could report maps back onto the same character of the editor.
#include "fuzz/fuzzsupport.h"

#include "sqleditor/core/worksheet/wsstatement.h"

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// Each character of the text sent, at the line and position the server counts, is the character the
// editor shows there; an error at that place is displayed with its marker without harm.
void positionsMapBack(const PreparedStatement& prepared, const QStringList& editorLines)
{
    int line = 1;
    int position = 1;
    for (qsizetype i = 0; i < prepared.text.size(); ++i) {
        const QChar c = prepared.text.at(i);
        if (c == u'\n') {
            ++line;
            position = 1;
            continue;
        }
        if (c == u'\r')
            continue;
        const int row = prepared.editorLine(line) - 1;
        const int column = prepared.editorPosition(line, position) - 1;
        fuzz::expect(row < editorLines.size() && column < editorLines.at(row).size()
                         && editorLines.at(row).at(column) == c,
                     "a position in the text sent is the same character in the editor");
        ++position;
    }
    const QStringList shown = errorDisplay(editorLines, prepared.editorLine(line), position, QStringLiteral("x\n"));
    fuzz::expect(shown.size() >= editorLines.size(), "the error display shows every editor line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QStringList editorLines = worksheetLines(typed);
    const QString text = worksheetText(editorLines);
    fuzz::expect(worksheetLines(text) == editorLines, "the editor's lines written as text read back the same");

    const PreparedStatement prepared = prepareStatement(text);
    fuzz::expect(text.endsWith(prepared.text), "the text sent is the end of the editor's text, unchanged");
    // Any kind of line end counts as one: the text as typed skips the same lines and blanks.
    const PreparedStatement asTyped = prepareStatement(typed);
    fuzz::expect(asTyped.isEmpty() == prepared.isEmpty(), "the line ends decide nothing about an empty statement");
    if (prepared.isEmpty())
        return 0;
    fuzz::expect(asTyped.skippedLines == prepared.skippedLines && asTyped.skippedColumns == prepared.skippedColumns
                     && worksheetLines(asTyped.text).constFirst() == worksheetLines(prepared.text).constFirst(),
                 "the text as typed and with uniform line ends start at the same place");
    const QChar first = prepared.text.front();
    fuzz::expect(first != u' ' && !isLineEnd(first) && !prepared.text.startsWith(QStringLiteral("--")),
                 "the text sent starts with the statement");
    positionsMapBack(prepared, editorLines);
    if (isDescribe(prepared.text))
        describeQuery(prepared.text);
    return 0;
}
