#include "gallery/gallerykit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace gallery {

void processEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < milliseconds);
}

bool waitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void expect(bool shown, const char* what)
{
    if (!shown)
        throw std::runtime_error(std::string("the window does not show ") + what);
}

Gallery::Gallery(const QString& folder) : folder_(folder) {}

void Gallery::promise(const QStringList& names)
{
    promised_.append(names);
}

void Gallery::shoot(QWidget* window, const QString& name)
{
    processEvents();
    const QPixmap content = window->grab();
    QStyleOptionTitleBar title;
    title.initFrom(window);
    title.text = window->windowTitle();
    title.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint;
    title.titleBarState = Qt::WindowActive;
    title.state |= QStyle::State_Active;
    title.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton | QStyle::SC_TitleBarMaxButton |
                        QStyle::SC_TitleBarMinButton;
    const int titleHeight = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, window) + 4;
    title.rect = QRect(0, 0, content.width(), titleHeight);

    QImage image(content.width(), content.height() + titleHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(window->palette().window().color());
    QPainter painter(&image);
    window->style()->drawComplexControl(QStyle::CC_TitleBar, &title, &painter, window);
    painter.drawPixmap(0, titleHeight, content);
    painter.end();
    const QString path = QDir(folder_).filePath(name + QStringLiteral(".png"));
    if (!image.save(path))
        throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
    written_.append(path);
}

QStringList Gallery::missing() const
{
    QStringList missing;
    for (const QString& name : promised_) {
        const QFileInfo file(QDir(folder_).filePath(name + QStringLiteral(".png")));
        if (!file.exists())
            missing.append(name + QStringLiteral(".png (not written)"));
        else if (file.size() == 0)
            missing.append(name + QStringLiteral(".png (empty)"));
    }
    return missing;
}

int runGallery(int argc, char* argv[], const std::function<QStringList(Gallery&)>& shoot)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = QFileInfo(arguments.value(0)).fileName();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", qPrintable(program));
        return 2;
    }
    const QString folder = arguments.at(1);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    try {
        Gallery gallery(folder);
        const QStringList problems = shoot(gallery) + gallery.missing();
        for (const QString& problem : problems)
            std::fprintf(stderr, "unexpected: %s\n", qPrintable(problem));
        QTextStream out(stdout);
        for (const QString& path : gallery.written())
            out << path << '\n';
        return problems.isEmpty() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), error.what());
        return 1;
    }
}

} // namespace gallery
