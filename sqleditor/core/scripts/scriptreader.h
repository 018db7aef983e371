#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LineReader;

// Where the lines of a script come from: the window's memo, or the file itself, read line by line.
class ScriptLineSource {
public:
    virtual ~ScriptLineSource() = default;
    // Writes the next line into text from index at on, making text longer when the line does not fit (the
    // characters after it are left as they happen to be); the line's length, or -1 at the end.
    virtual qsizetype nextLine(QString& text, qsizetype at) = 0;
};

class ListLineSource : public ScriptLineSource {
public:
    explicit ListLineSource(const QStringList& lines) : lines_(lines) {}
    qsizetype nextLine(QString& text, qsizetype at) override;

private:
    QStringList lines_;
    qsizetype next_ = 0;
};

// Streams a script file; throws TextFileError when it cannot be read.
class FileLineSource : public ScriptLineSource {
public:
    explicit FileLineSource(const QString& path);
    ~FileLineSource() override;
    qsizetype nextLine(QString& text, qsizetype at) override;

private:
    std::unique_ptr<LineReader> reader_;
};

// One declaration of a script ("#DECLARE NAME "value"").
struct ScriptDeclaration {
    QString name;  // upper case
    QString value;
};

// What the reader needs from its surroundings. Only store is required.
struct ScriptReaderHooks {
    // Hosting mode: renames the host schemas in a block's text to the current tenant's.
    std::function<QString(const QString& text)> renameTenant;
    // Runs a condition now and tells whether it holds; a condition that fails does not hold.
    std::function<bool(const QString& condition)> conditionHolds;
    // With an audit host: prepares the PL/SQL file named after "#PL/SQL#"; its failures are its own affair.
    std::function<void(const QString& fileName)> plsqlFile;
    // Stores one statement; returns an empty text, or the error that stopped storing.
    std::function<QString(int counter, const QString& text)> store;
};

// Something about a script that the user should know after it was stored.
struct ScriptNotice {
    enum class Kind {
        NoSeparator,            // the script has no separator line, so nothing is stored
        TextAfterLastSeparator, // lines after the last "/" that are not stored
        IfWithoutEndif,         // a condition without "#ENDIF": it does not hold
    };
    Kind kind;
    int line = 0; // the first line of the text concerned (1-based)
};

struct ScriptReadResult {
    int stored = 0;                    // statements stored, numbered 1 to stored
    QString error;                     // why storing stopped; empty when the whole script was stored
    int failedCounter = 0;             // the number the failed statement would have had
    QString failedBlock;               // its lines as read, each followed by CR LF
    QList<ScriptNotice> notices;
    QList<ScriptDeclaration> declarations;

    bool complete() const { return error.isEmpty(); }
};

// The script-file grammar. Lines are gathered into blocks that separator lines end (a line whose first
// character after blanks and control characters is "/"); lines beginning with "--" in the first column are
// dropped; what follows the last separator is not stored. A block is a declaration, a condition, or a
// statement; "#ENABLE#", "#DISABLE#" and "#PL/SQL#" blocks are stored as they are and acted on when run.
// Statements longer than five characters are stored with numbers from 1 without gaps. A value that holds
// its own placeholder is put in once and not searched again; a condition's count ends at the first blank or
// control character (a tab too), and one without either after it reaches to the end of the block. Text on
// the "#ENDIF" line belongs to the condition's statement unless it reads as a separator line ("/" first),
// which no statement holds.
ScriptReadResult readScript(ScriptLineSource& source, const ScriptReaderHooks& hooks);

class ScriptReaderState;

// A script read step by step with the grammar of readScript: the reading stops where a condition is to be
// run or a statement stored, and goes on with the answer, so that these can be sent to the server without
// waiting for it. The hooks' conditionHolds and store are not called. The source must outlive the reading.
class ScriptReading {
public:
    enum class Need {
        Condition, // run condition(), then answerCondition()
        Store,     // store statement() as counter(), then answerStore()
        End,       // result() is complete
    };
    ScriptReading(ScriptLineSource& source, ScriptReaderHooks hooks);
    ~ScriptReading();
    ScriptReading(const ScriptReading&) = delete;
    ScriptReading& operator=(const ScriptReading&) = delete;

    // Reads on to the next need.
    Need advance();
    const QString& condition() const;
    void answerCondition(bool holds);
    int counter() const;
    const QString& statement() const;
    // An empty text: stored; else the error that stops storing.
    void answerStore(const QString& error);
    ScriptReadResult result();

private:
    ScriptReaderHooks hooks_;
    std::unique_ptr<ScriptReaderState> state_;
};

// Blanks and control characters removed at both ends (every character up to the blank counts).
QString trimControl(const QString& text);

// True when a condition's text asks for its result column: the first column of its first row, as an
// integer, must then not be 0.
bool conditionReadsResult(const QString& condition);
