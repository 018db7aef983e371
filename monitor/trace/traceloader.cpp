#include "monitor/trace/traceloader.h"

#include "platform/text/windows1250.h"

#include <Qsci/qsciscintilla.h>

#include <QTimer>

#include <cstring>

bool isValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Eight ASCII bytes at a time.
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

TraceLoader::TraceLoader(QsciScintilla* viewer, QObject* parent) : QObject(parent), viewer_(viewer)
{
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0L);
    // Nothing edits the viewer, so nothing needs to hear of its changes; reporting each insertion costs far
    // more than the insertion itself.
    viewer_->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0L);
}

TraceLoader::~TraceLoader() = default;

bool TraceLoader::start(const QString& path)
{
    stop();
    clearViewer();
    error_.clear();
    longestSliceMs_ = 0;
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("The file %1 cannot be read: %2").arg(path, file_.errorString());
        return false;
    }
    // Room for the whole file at once: growing the viewer's buffer step by step copies all it holds each
    // time, which would hold the window for seconds near the end of a large file. A converted character takes
    // up to three bytes; most traces are plain ASCII.
    if (viewer_)
        viewer_->SendScintilla(QsciScintillaBase::SCI_ALLOCATE,
                               static_cast<unsigned long>(file_.size() + file_.size() / 4 + (1 << 20)));
    const int generation = ++generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_)
            loadSlice();
    });
    return true;
}

void TraceLoader::stop()
{
    ++generation_;
    if (file_.isOpen())
        file_.close();
    carry_.clear();
}

void TraceLoader::show(const QByteArray& text)
{
    stop();
    clearViewer();
    append(text);
}

void TraceLoader::clearViewer()
{
    if (!viewer_)
        return;
    viewer_->setReadOnly(false);
    viewer_->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    viewer_->setReadOnly(true);
}

void TraceLoader::append(const QByteArray& bytes)
{
    if (!viewer_ || bytes.isEmpty())
        return;
    const QByteArray utf8 = isValidUtf8(bytes) ? bytes : Windows1250::decode(bytes).toUtf8();
    viewer_->setReadOnly(false);
    viewer_->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()),
                           utf8.constData());
    viewer_->setReadOnly(true);
}

void TraceLoader::loadSlice()
{
    if (!file_.isOpen())
        return;
    QElapsedTimer slice;
    slice.start();
    QByteArray bytes = file_.read(kSliceBytes);
    const bool atEnd = bytes.isEmpty();
    if (atEnd && file_.error() != QFileDevice::NoError) {
        const QString message = QStringLiteral("The file %1 cannot be read: %2").arg(file_.fileName(), file_.errorString());
        stop();
        emit failed(message);
        return;
    }
    QByteArray text = carry_ + bytes;
    carry_.clear();
    if (!atEnd) {
        // The part after the last line end waits for the next slice, so no character is cut in two.
        const qsizetype lastLineEnd = text.lastIndexOf('\n');
        if (lastLineEnd >= 0 && lastLineEnd + 1 < text.size()) {
            carry_ = text.mid(lastLineEnd + 1);
            text.truncate(lastLineEnd + 1);
        }
    }
    append(text);
    longestSliceMs_ = qMax(longestSliceMs_, slice.elapsed());
    if (atEnd) {
        file_.close();
        emit finished();
        return;
    }
    const int generation = generation_;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_)
            loadSlice();
    });
}
