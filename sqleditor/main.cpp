#include "common/prompts.h"
#include "platform/app/application.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/oci/ocidriver.h"
#include "sqleditor/core/batch/batchfiles.h"
#include "sqleditor/core/batch/batchinterpreter.h"
#include "sqleditor/core/shell/commandline.h"
#include "sqleditor/editorwindows.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QEvent>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

// Windows that free themselves when closed and are still open (hidden ones) are closed through their own
// close handler, so that their sessions log off and their running statements are broken before the
// program ends; what their handlers keep open is freed then.
void freeOpenWindows(const QWidget* mainWindow)
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != mainWindow && window->parentWidget() == nullptr && window->testAttribute(Qt::WA_DeleteOnClose))
            windows.append(window);
    }
    for (const QPointer<QWidget>& window : windows) {
        if (window)
            window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    // A command file that cannot be run is named, and the run ends before any logon.
    if (const QStringList arguments = QCoreApplication::arguments().mid(1); isCommandFileForm(arguments)) {
        if (const QString problem = commandFileProblem(commandFileName(arguments)); !problem.isEmpty()) {
            std::fprintf(stderr, "Mivo_sql batch: %s\n", problem.toLocal8Bit().constData());
            if (!NoDisplay::active())
                Prompts().error(nullptr, problem);
            return 2;
        }
    }
    TfmMain window(QCoreApplication::arguments().mid(1));
    fmMain = &window;
    registerEditorWindows(window);
    BatchInterpreter batch;
    batch.attach(window);
    // Closing the main window ends the program, also while other top-level windows are open; a close the
    // window refused (work left to commit, the user cancelled) leaves it running.
    QObject::connect(&window, &TfmMain::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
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
