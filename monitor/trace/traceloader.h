#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>

class QsciScintilla;

// Loads a text file into a read-only viewer in slices from the event loop, so that the window answers while
// a trace of hundreds of megabytes comes in. Each slice ends at a line end; a slice that is valid UTF-8 goes
// in as it is, any other is read as Windows-1250. Undo is not recorded for the viewer.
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
    // Stops a running load; what came in stays.
    void stop();
    bool running() const { return file_.isOpen(); }
    QString error() const { return error_; }
    // Empties the viewer and puts `text` into it at once.
    void show(const QByteArray& text);

    // The longest a slice held the event loop during the last load, in milliseconds.
    qint64 longestSliceMs() const { return longestSliceMs_; }

signals:
    void finished();
    void failed(const QString& message);

private:
    void clearViewer();
    void append(const QByteArray& bytes);
    void loadSlice();

    QPointer<QsciScintilla> viewer_;
    QFile file_;
    QByteArray carry_;
    QString error_;
    qint64 longestSliceMs_ = 0;
    int generation_ = 0;
};

// True when bytes are valid UTF-8 (plain ASCII is).
bool isValidUtf8(const QByteArray& bytes);
