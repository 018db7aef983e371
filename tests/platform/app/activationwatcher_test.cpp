#include "platform/app/activationwatcher.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

// Gives the activation back to `window` as the window system would after another window went away.
void activate(QWidget& window)
{
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
}

// Runs `dialog` modally over `window` and closes it from the event loop.
void runModalOver(QWidget& window, QDialog& dialog)
{
    // The dialog is closed once it holds the activation, however long the window system takes to give it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &dialog, [&dialog] {
        if (dialog.isActiveWindow())
            dialog.reject();
    });
    closer.start(5);
    dialog.exec();
    closer.stop();
    activate(window);
}

struct Scenario {
    const char* name;
    // Takes the activation away from `window` and gives it back.
    std::function<void(QWidget& window)> leaveAndReturn;
    bool realActivation;
    int returns = 1; // times the activation comes back to the window
};

const Scenario scenarios[] = {
    {"modal_dialog_closed",
     [](QWidget& window) {
         QDialog dialog(&window);
         runModalOver(window, dialog);
     },
     false},
    {"message_box_closed",
     [](QWidget& window) {
         QMessageBox box(QMessageBox::Information, "Title", "Text", QMessageBox::Ok, &window);
         runModalOver(window, box);
     },
     false},
    {"parentless_modal_dialog_closed",
     [](QWidget& window) {
         QDialog dialog;
         runModalOver(window, dialog);
     },
     false},
    {"other_window_of_the_program",
     [](QWidget& window) {
         QWidget other;
         other.show();
         activate(other);
         activate(window);
     },
     true},
    {"other_window_after_a_closed_dialog",
     [](QWidget& window) {
         QDialog dialog(&window);
         runModalOver(window, dialog);
         QWidget other;
         other.show();
         activate(other);
         activate(window);
     },
     true, 2},
    {"other_window_closed",
     [](QWidget& window) {
         auto* other = new QWidget;
         other->setAttribute(Qt::WA_DeleteOnClose);
         other->show();
         activate(*other);
         other->close();
         activate(window);
     },
     true},
};

} // namespace

TEST(ActivationWatcher, TheFirstActivationCounts)
{
    QWidget window;
    ActivationWatcher watcher(&window);
    QSignalSpy spy(&watcher, &ActivationWatcher::activated);
    window.show();
    QTRY_COMPARE(spy.count(), 1);
}

TEST(ActivationWatcher, OnlyARealActivationCounts)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        QWidget window;
        ActivationWatcher watcher(&window);
        window.show();
        activate(window);
        QSignalSpy spy(&watcher, &ActivationWatcher::activated);
        scenario.leaveAndReturn(window);
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), scenario.realActivation ? 1 : 0);
    }
}

TEST(ActivationWatcher, AnMdiChildIsActivatedBySwitchingChildrenNotByAClosedDialog)
{
    QMainWindow frame;
    auto* area = new QMdiArea;
    frame.setCentralWidget(area);
    frame.show();
    activate(frame);

    auto* first = area->addSubWindow(new QWidget);
    ActivationWatcher firstWatcher(first);
    QSignalSpy firstSpy(&firstWatcher, &ActivationWatcher::activated);
    first->show();
    EXPECT_EQ(firstSpy.count(), 1);

    auto* second = area->addSubWindow(new QWidget);
    second->show();
    area->setActiveSubWindow(second);
    EXPECT_EQ(firstSpy.count(), 1);

    area->setActiveSubWindow(first);
    EXPECT_EQ(firstSpy.count(), 2);

    QDialog dialog(&frame);
    runModalOver(frame, dialog);
    QCoreApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), first);
    EXPECT_EQ(firstSpy.count(), 2);
}

TEST(ActivationWatcher, CountingModalReturnsTakesEveryScenarioAsAnActivation)
{
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        QWidget window;
        ActivationWatcher watcher(&window, ActivationWatcher::ModalReturns::Count);
        window.show();
        activate(window);
        QSignalSpy spy(&watcher, &ActivationWatcher::activated);
        scenario.leaveAndReturn(window);
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), scenario.returns);
    }
}

TEST(ActivationWatcher, ABoxShownByTheHandlerDoesNotRunItAgain)
{
    QWidget window;
    ActivationWatcher watcher(&window, ActivationWatcher::ModalReturns::Count);
    int handled = 0;
    QObject::connect(&watcher, &ActivationWatcher::activated, &window, [&] {
        if (++handled > 1)
            return;
        QMessageBox box(QMessageBox::Information, "Title", "Text", QMessageBox::Ok, &window);
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &box, [&box] {
            if (box.isActiveWindow())
                box.accept();
        });
        closer.start(5);
        box.exec();
    });
    window.show();
    QTRY_COMPARE(handled, 1);
    activate(window);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 1);

    QDialog dialog(&window);
    runModalOver(window, dialog);
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 2);
}
