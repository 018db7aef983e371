#include "monitor/trace/traceloader.h"

#include "platform/text/windows1250.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

#include <sys/mman.h>

// The editor component's document loader, as its interface documents it: SCI_CREATELOADER gives one, text
// goes in with AddData from any one thread, and ConvertToDocument turns it into a document for
// SCI_SETDOCPOINTER (holding one reference, which the caller gives back with SCI_RELEASEDOCUMENT); Release
// drops a loader that never became a document. Declared outside an anonymous namespace: the objects come
// from the component's library, so the compiler must not assume it sees every class that implements it. It
// carries the interface's own name, so that a run-time type check (the undefined-behaviour sanitizer's)
// takes the component's objects for what they are.
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;

protected:
    ~ILoader() = default;
};

namespace {

// Decoded text of a slice: UTF-8 as it is, anything else read as Windows-1250.
QByteArray utf8Of(const QByteArray& bytes)
{
    return isValidUtf8(bytes) ? bytes : Windows1250::decode(bytes).toUtf8();
}

// Asks the system to back the untouched room of `bytes` with large pages: a buffer of hundreds of megabytes then
// costs a few hundred page faults instead of tens of thousands. Only a hint; small buffers are left alone.
void preferLargePages(QByteArray& bytes)
{
    constexpr quintptr kLargePage = 2 << 20;
    if (bytes.capacity() < 4 * qsizetype(kLargePage))
        return;
    const auto start = reinterpret_cast<quintptr>(bytes.data());
    const quintptr first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr last = (start + quintptr(bytes.capacity())) & ~(kLargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

} // namespace

// A load shared by the window and the reading thread. `owner` is cleared when the window stops the load or
// goes; the thread hands the finished document over only while it is set, under the lock, so the window
// never goes while the hand-over is being posted. A loader nobody took is released with the job.
struct TraceLoader::Job {
    ~Job()
    {
        if (loader)
            loader->Release();
    }

    QString path;
    std::mutex mutex;
    TraceLoader* owner = nullptr;
    ILoader* loader = nullptr;
    std::atomic<bool> cancelled = false;
    QString failure;
};

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        // ASCII 32 bytes at a time, then 8.
        if (end - p >= 32) {
            quint64 words[4];
            std::memcpy(words, p, 32);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
                p += 32;
                continue;
            }
        }
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        int more = 0;
        unsigned int code = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (more == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

namespace {

constexpr char kPlainAccessible[] = "traceViewerPlainAccessible";

// The editor component's own accessible text tells of every caret move with the caret's offset in
// characters, counted from the start of the document: after Ctrl+End in 200 MB that walk holds the window
// for a second and more in one paint, whether or not anything listens. While no assistive technology is
// active when the viewer's interface is made, the viewer gets the plain widget interface instead, which
// tells of nothing as the caret moves.
QAccessibleInterface* plainViewerAccessible(const QString&, QObject* object)
{
    if (QAccessible::isActive() || !object->property(kPlainAccessible).toBool())
        return nullptr;
    auto* viewer = qobject_cast<QWidget*>(object);
    return viewer ? new QAccessibleWidget(viewer, QAccessible::EditableText) : nullptr;
}

} // namespace

TraceLoader::TraceLoader(QsciScintilla* viewer, QObject* parent) : QObject(parent), viewer_(viewer)
{
    // Asked before the component's own factory, which was installed with the first editor.
    static const bool installed = [] {
        QAccessible::installFactory(plainViewerAccessible);
        return true;
    }();
    (void)installed;
    viewer_->setProperty(kPlainAccessible, true);
    // Nothing edits the viewer, so nothing needs to hear of its changes.
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
}

TraceLoader::~TraceLoader()
{
    stop();
}

bool TraceLoader::start(const QString& path)
{
    QElapsedTimer held;
    held.start();
    stop();
    clearViewer();
    error_.clear();
    longestHoldMs_ = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("The file %1 cannot be read: %2").arg(path, file.errorString());
            return false;
        }
    }
    if (!viewer_)
        return false;
    // A small first allocation: the document grows on the reading thread, so the window never waits for
    // room to be made for the whole file.
    auto* loader = reinterpret_cast<ILoader*>(viewer_->SendScintilla(
        QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(kSliceBytes),
        static_cast<long>(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
    if (!loader) {
        error_ = QStringLiteral("There is not enough memory to load the file %1.").arg(path);
        return false;
    }
    auto job = std::make_shared<Job>();
    job->path = path;
    job->owner = this;
    job->loader = loader;
    job_ = job;
    QThreadPool::globalInstance()->start([job] { read(job); });
    longestHoldMs_ = held.elapsed();
    return true;
}

void TraceLoader::read(const std::shared_ptr<Job>& job)
{
    QFile file(job->path);
    QString failure;
    if (!file.open(QIODevice::ReadOnly))
        failure = QStringLiteral("The file %1 cannot be read: %2").arg(job->path, file.errorString());
    // The file is read straight into `text`, whose first `ready` bytes are whole lines in UTF-8; the part
    // after the last line end waits for the next slice, so no character is cut in two. The text goes into
    // the document in one piece at the end: the document then makes room once, where pieces would make it
    // grow and copy itself over again several times.
    QByteArray text;
    text.reserve(file.size() + 2 * kSliceBytes);
    preferLargePages(text);
    qsizetype ready = 0;
    while (failure.isEmpty() && !job->cancelled) {
        const qsizetype start = text.size();
        text.resize(start + kSliceBytes);
        const qint64 got = file.read(text.data() + start, kSliceBytes);
        if (got < 0) {
            failure = QStringLiteral("The file %1 cannot be read: %2").arg(job->path, file.errorString());
            break;
        }
        text.resize(start + got);
        const bool atEnd = got == 0;
        qsizetype end = text.size();
        if (!atEnd)
            end = std::max(ready, text.lastIndexOf('\n') + 1);
        if (end > ready) {
            const QByteArray lines = QByteArray::fromRawData(text.constData() + ready, end - ready);
            if (!isValidUtf8(lines)) {
                const QByteArray decoded = Windows1250::decode(lines).toUtf8();
                text.replace(ready, end - ready, decoded);
                end = ready + decoded.size();
            }
            ready = end;
        }
        if (atEnd)
            break;
    }
    if (failure.isEmpty() && !job->cancelled && ready > 0 &&
        job->loader->AddData(text.constData(), ready) != QsciScintillaBase::SC_STATUS_OK)
        failure = QStringLiteral("There is not enough memory to load the file %1.").arg(job->path);
    text = QByteArray();
    const std::lock_guard<std::mutex> lock(job->mutex);
    if (!job->owner)
        return;
    job->failure = failure;
    TraceLoader* owner = job->owner;
    QMetaObject::invokeMethod(owner, [owner, job] { owner->complete(job); }, Qt::QueuedConnection);
}

void TraceLoader::complete(const std::shared_ptr<Job>& job)
{
    if (job != job_)
        return;
    QElapsedTimer held;
    held.start();
    job_.reset();
    QString failure;
    void* document = nullptr;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->owner = nullptr;
        failure = job->failure;
        if (failure.isEmpty()) {
            document = job->loader->ConvertToDocument();
            job->loader = nullptr;
        }
    }
    if (!failure.isEmpty()) {
        emit failed(failure);
        return;
    }
    if (viewer_) {
        attach(document);
        viewer_->SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
    }
    longestHoldMs_ = qMax(longestHoldMs_, held.elapsed());
    emit finished();
}

void TraceLoader::stop()
{
    if (!job_)
        return;
    {
        const std::lock_guard<std::mutex> lock(job_->mutex);
        job_->owner = nullptr;
    }
    job_->cancelled = true;
    job_.reset();
}

void TraceLoader::show(const QByteArray& text)
{
    stop();
    clearViewer();
    append(text);
}

void TraceLoader::attach(void* document)
{
    const long readOnly = viewer_->SendScintilla(QsciScintillaBase::SCI_GETREADONLY);
    const long codePage = viewer_->SendScintilla(QsciScintillaBase::SCI_GETCODEPAGE);
    const long lineEnds = viewer_->SendScintilla(QsciScintillaBase::SCI_GETEOLMODE);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, codePage);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, lineEnds);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, readOnly);
}

void TraceLoader::clearViewer()
{
    // A new empty document rather than deleting the text: the old one's memory goes back at once.
    if (viewer_)
        attach(nullptr);
}

void TraceLoader::append(const QByteArray& bytes)
{
    if (!viewer_ || bytes.isEmpty())
        return;
    const QByteArray utf8 = utf8Of(bytes);
    const long readOnly = viewer_->SendScintilla(QsciScintillaBase::SCI_GETREADONLY);
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0L);
    viewer_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()),
                           utf8.constData());
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, readOnly);
}
