#include "platform/app/nodisplay.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> noDisplay{false};
QMutex recordGuard;
QStringList records;

} // namespace

namespace NoDisplay {

bool active()
{
    return noDisplay.load();
}

void setActive(bool on)
{
    noDisplay.store(on);
}

bool platformShowsNothing()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void record(const QString& text)
{
    {
        QMutexLocker lock(&recordGuard);
        records.append(text);
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

QStringList recorded()
{
    QMutexLocker lock(&recordGuard);
    return records;
}

void clearRecorded()
{
    QMutexLocker lock(&recordGuard);
    records.clear();
}

} // namespace NoDisplay
