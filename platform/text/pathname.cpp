#include "platform/text/pathname.h"

namespace {

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// Length of the folder part of path, final separator or drive included.
qsizetype folderLength(const QString& path)
{
    for (qsizetype i = path.size(); i > 0; --i)
        if (isSeparator(path.at(i - 1)))
            return i;
    const bool drive = path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter() && path.at(0).unicode() < 0x80;
    return drive ? 2 : 0;
}

// Position of the dot that starts the extension, or -1.
qsizetype extensionStart(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= folderLength(path) ? dot : -1;
}

} // namespace

namespace PathName {

QString folder(const QString& path)
{
    return path.first(folderLength(path));
}

QString fileName(const QString& path)
{
    return path.sliced(folderLength(path));
}

QString extension(const QString& path)
{
    const qsizetype dot = extensionStart(path);
    return dot < 0 ? QString() : path.sliced(dot);
}

QString baseName(const QString& path)
{
    const qsizetype start = folderLength(path);
    const qsizetype dot = extensionStart(path);
    return path.sliced(start, (dot < 0 ? path.size() : dot) - start);
}

QString changeExtension(const QString& path, const QString& ext)
{
    const qsizetype dot = extensionStart(path);
    return (dot < 0 ? path : path.first(dot)) + ext;
}

QString join(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || isSeparator(folder.back()) || (folder.size() == 2 && folderLength(folder) == 2))
        return folder + name;
    return folder + u'/' + name;
}

} // namespace PathName
