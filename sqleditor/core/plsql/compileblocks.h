#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One block of a PL/SQL editor text as it is sent to the server.
struct CompileBlock {
    QString text;            // the block's non-blank lines, each followed by CR LF, without a plain final ";"
    QList<int> editorLines;  // the editor line (from 0) of each line sent, in order
    int base = 0;            // the editor line where the block starts
    int triggerOffset = 0;   // a trigger's non-blank lines before its BEGIN line; 0 for other blocks
};

// Cuts an editor text into the blocks that are compiled one by one. A line whose first character is "/"
// ends a block, unless it begins with "/*"; blank lines are not sent; a block without a non-blank line is
// dropped. A block that holds "TRIGGER" gets the offset of its first BEGIN line.
QList<CompileBlock> splitBlocks(const QStringList& lines);
// The same blocks as splitBlocks(editorLines(text)), read from the text without making its lines.
QList<CompileBlock> splitBlocks(QStringView text);

// The editor's text as lines: split at LF, a CR before it dropped.
QStringList editorLines(QStringView text);
// The first count lines of the editor's text (fewer when it has fewer).
QStringList firstEditorLines(QStringView text, int count);

// `lastnik`: the owner whose compile errors are read after a block. Taken from the first of the first two
// lines that holds a ".": the word right before that "." (up to 100 characters), upper-cased, or as
// written when it is double-quoted; `connUser` when neither line holds a "." or the word is empty.
QString lastnik(const QStringList& lines, const QString& connUser);

// One compile error as the editor shows it.
struct TNapake {
    QString objekt;   // object name
    int vrsta = 0;    // editor line, from 1
    int kolona = 0;   // column, from 1
    QString napaka;   // error text
};

// A row of the error query: one error of a compiled object.
struct ErrorRow {
    QString object;
    int line = 0;       // the server's line in the object's source
    int position = 0;
    QString text;
    QDateTime lastDdlTime;
};

// The errors of one compile, collected block by block (at most 100), and the one shown.
class CompileErrors {
public:
    static constexpr int maxErrors = 100;

    void clear();
    // Starts reading the error rows of a block: the first row names the compiled object.
    void startBlock(const CompileBlock& block);
    // Keeps a row of the current block; false when reading should stop (a row of another object or of
    // another compile, or the list is full), the row then not kept.
    bool take(const ErrorRow& row);

    int count() const { return int(errors_.size()); }
    const TNapake& at(int index) const { return errors_.at(index); }

    // Navigation: the current error (from 1), moved by a step.
    int current() const { return current_; }
    const TNapake& step(int by);
    bool canGoBack() const { return current_ > 1; }
    bool canGoOn() const { return current_ < count(); }

    // The text of the error panel: line, "/", column, three blanks, the error text.
    static QString describe(const TNapake& error);
    // Editor line (from 0) of a server line of the block: through the line the block sent there; past
    // the block's end the last line sent.
    static int editorLineOf(const CompileBlock& block, int serverLine, int triggerOffset);

private:
    QList<TNapake> errors_;
    int current_ = 1;
    const CompileBlock* block_ = nullptr;
    bool started_ = false;
    QString object_;
    QDateTime lastDdlTime_;
    int offset_ = 0;
};
