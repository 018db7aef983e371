#include "sqleditor/core/querywindows/reportfile.h"

#include "platform/text/textfile.h"
#include "platform/text/windows1250.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr qsizetype kFlushSize = 1 << 16;

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

ReportFile::ReportFile(const QString& path)
    : m_path(path)
{
    const QFileInfo info(path);
    if (info.isDir())
        fail(QStringLiteral("it is a folder"));
    m_file = std::make_unique<QTemporaryFile>(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                                              + QStringLiteral(".XXXXXX"));
    if (!QFileInfo(info.absolutePath()).isDir())
        fail(QStringLiteral("the folder \"%1\" does not exist").arg(QDir::toNativeSeparators(info.absolutePath())));
    if (!m_file->open())
        fail(m_file->errorString());
    m_buffer.reserve(2 * kFlushSize);
}

ReportFile::~ReportFile() = default;

void ReportFile::fail(const QString& reason) const
{
    throw TextFileError(QStringLiteral("Cannot write the file \"%1\": %2").arg(m_path, reason).toStdString());
}

bool ReportFile::appendAscii(QStringView line)
{
    const qsizetype start = m_buffer.size();
    m_buffer.resize(start + line.size() + 1);
    char* out = m_buffer.data() + start;
    for (const QChar c : line) {
        if (c.unicode() >= 0x80) {
            m_buffer.truncate(start);
            return false;
        }
        *out++ = char(c.unicode());
    }
    *out = '\n';
    return true;
}

void ReportFile::addLine(QStringView line)
{
    if (!appendAscii(line)) {
        m_nonAscii = true;
        if (m_codePageCarries) {
            bool exact = true;
            const QByteArray bytes = Windows1250::encode(line.toString(), &exact);
            m_codePageCarries = exact;
            if (m_codePageLooksUtf8 && !validUtf8(bytes))
                m_codePageLooksUtf8 = false;
        }
        m_buffer += line.toUtf8();
        m_buffer += '\n';
    }
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void ReportFile::addLines(const QStringList& lines)
{
    for (const QString& line : lines)
        addLine(line);
}

void ReportFile::flush()
{
    if (m_buffer.isEmpty())
        return;
    if (m_file->write(m_buffer) != m_buffer.size())
        fail(m_file->errorString());
    m_buffer.resize(0); // keeps the room for the next lines
}

void ReportFile::transcodeToWindows1250()
{
    QTemporaryFile target(m_file->fileTemplate());
    if (!target.open())
        fail(target.errorString());
    m_file->seek(0);
    while (!m_file->atEnd()) {
        const QByteArray line = m_file->readLine();
        const QByteArray bytes = Windows1250::encode(QString::fromUtf8(line));
        if (target.write(bytes) != bytes.size())
            fail(target.errorString());
    }
    if (!target.flush())
        fail(target.errorString());
    // The transcoded file takes the place of the first one.
    target.setAutoRemove(false);
    const QString transcoded = target.fileName();
    target.close();
    m_file->close();
    if (std::rename(QFile::encodeName(transcoded).constData(), QFile::encodeName(m_file->fileName()).constData()) != 0)
        fail(QStringLiteral("the report could not be converted to its code page"));
}

void ReportFile::commit()
{
    flush();
    if (!m_file->flush())
        fail(m_file->errorString());
    // Windows-1250 unless a character needs UTF-8, or the code page's bytes would be read back as UTF-8.
    if (m_nonAscii && m_codePageCarries && !m_codePageLooksUtf8)
        transcodeToWindows1250();
    m_file->close();
    const QFileInfo existing(m_path);
    if (existing.exists() && !existing.isWritable())
        fail(QStringLiteral("the file is read-only"));
    m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    if (std::rename(QFile::encodeName(m_file->fileName()).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    m_file->setAutoRemove(false);
    m_committed = true;
}
