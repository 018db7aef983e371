#include "platform/app/application.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/oci/ocidriver.h"
#include "sqleditor/core/batch/batchinterpreter.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QEvent>
#include <QPointer>

#include <memory>

namespace {

// Closing the main window ends the program, also while other top-level windows are open.
class QuitWhenClosed : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

// Frees the windows that free themselves when closed and are still open, so that their sessions log off
// and their running statements are broken before the program ends.
void freeOpenWindows(const QWidget* mainWindow)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != mainWindow && window->parentWidget() == nullptr && window->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}

// A run with parameters and no display to show on (from cron, over ssh) uses Qt's offscreen platform, so
// that it starts at all and nothing waits for a user.
void chooseOffscreenWithoutDisplay(int argc)
{
    const bool platformChosen = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (argc > 1 && !platformChosen && !display)
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char* argv[])
{
    chooseOffscreenWithoutDisplay(argc);
    Application app(argc, argv);
    // With Qt's offscreen platform (a run from cron) no dialog or box may wait for a user.
    NoDisplay::setActive(NoDisplay::platformShowsNothing());
    // Sessions reach the servers through the Oracle client library, loaded at the first logon.
    oracle::setDefaultDriver(std::make_shared<oracle::oci::OciDriver>());
    TfmMain window(QCoreApplication::arguments().mid(1));
    fmMain = &window;
    registerEditorWindows(window);
    BatchInterpreter batch;
    batch.attach(window);
    QuitWhenClosed quitWhenClosed;
    window.installEventFilter(&quitWhenClosed);
    window.show();
    const int result = app.exec();
    freeOpenWindows(&window);
    fmMain = nullptr;
    // A run with parameters ends with the exit code of its batch report: 0 all went well, 1 a command failed,
    // was skipped or is not available, 2 no pass logged on or the run was ended.
    if (!window.runParameters().isEmpty())
        return batch.finish();
    return result;
}
