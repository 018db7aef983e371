#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QsciScintilla;

// Loads a text file into a read-only viewer without holding the window while a trace of hundreds of
// megabytes comes in. The file is read on a thread of the application's pool, in slices each ended at a line
// end; a slice that is valid UTF-8 is kept as it is, any other is read as Windows-1250. The whole text then
// goes in one piece into a document of the editor component that no view shows yet, and the viewer takes that
// document at once. The documents keep no undo history and no styles (the viewer has no lexer).
class TraceLoader : public QObject {
    Q_OBJECT
public:
    explicit TraceLoader(QsciScintilla* viewer, QObject* parent = nullptr);
    ~TraceLoader() override;

    // Bytes read per slice.
    static constexpr qint64 kSliceBytes = 1 << 20;

    // Empties the viewer and starts loading `path`; a load still running is stopped first. Returns false,
    // with the reason in error(), when the file cannot be opened (the viewer is then empty).
    bool start(const QString& path);
    // Stops a running load; the viewer stays empty.
    void stop();
    bool running() const { return job_ != nullptr; }
    QString error() const { return error_; }
    // Empties the viewer and puts `text` into it at once.
    void show(const QByteArray& text);

    // The longest the loader held the event loop during the last load (starting it and handing the
    // document to the viewer), in milliseconds.
    qint64 longestHoldMs() const { return longestHoldMs_; }

signals:
    void finished();
    void failed(const QString& message);

private:
    struct Job;
    static void read(const std::shared_ptr<Job>& job);
    void complete(const std::shared_ptr<Job>& job);
    // Gives the viewer `document` (a new empty one when null), keeping the settings that belong to a
    // document: read-only, code page, line-end mode, no undo history.
    void attach(void* document);
    void clearViewer();
    void append(const QByteArray& bytes);

    QPointer<QsciScintilla> viewer_;
    std::shared_ptr<Job> job_;
    QString error_;
    qint64 longestHoldMs_ = 0;
};

// True when bytes are valid UTF-8 (plain ASCII is).
bool isValidUtf8(const QByteArray& bytes);
