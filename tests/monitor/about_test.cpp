/*
 * Checks the about window as a child of the monitor's MDI area: size, position, texts and picture
 * while open, and deletion once closed. The fixture points the global fmMonitor at a shown monitor
 * window before each test, and the tests then look for the new window in that monitor's subwindow
 * list.
 */
#include "monitor/about.h"

#include "monitor/monitorwindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class MonitorAbout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests pass TfmAbout no parent and still expect it in this monitor's MDI area, so the
        // global has to be set before one is made.
        fmMonitor = &monitor;
        monitor.resize(1000, 700);
        monitor.show();
    }
    void TearDown() override { fmMonitor = nullptr; }

    TfmMonitor monitor;
};

void flushDeletes()
{
    // Deferred deletes wait for an event loop, which the test body does not run, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(MonitorAbout, OpensAsACentredMdiChildWithTheProgramsTitle)
{
    auto* about = new TfmAbout;
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), "About");
    EXPECT_EQ(monitor.mdiArea()->subWindowList(), QList<QMdiSubWindow*>{about});
    EXPECT_EQ(about->widget()->size(), QSize(330, 260));
    const QSize area = monitor.mdiArea()->viewport()->size();
    EXPECT_EQ(about->pos(), QPoint((area.width() - about->width()) / 2, (area.height() - about->height()) / 2));

    EXPECT_EQ(about->laTitle->text(), "SQL ADMINISTRATOR/MONITOR ");
    EXPECT_EQ(about->laTitle->font().pixelSize(), 16);
    EXPECT_EQ(about->laTitle->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_FALSE(about->laMaker->text().isEmpty());
    EXPECT_EQ(about->Button1->text(), "&Zapri");
    EXPECT_FALSE(about->paPicture->grab().isNull());
}

TEST_F(MonitorAbout, ClosingFreesItAndOpeningAgainCreatesANewOne)
{
    // QPointer turns null when its object is destroyed, which tells a freed window from a merely
    // hidden one.
    QPointer<TfmAbout> first = new TfmAbout;
    QTest::mouseClick(first->Button1, Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(monitor.mdiArea()->subWindowList().isEmpty());

    QPointer<TfmAbout> second = new TfmAbout;
    EXPECT_EQ(monitor.mdiArea()->subWindowList(), QList<QMdiSubWindow*>{second.data()});
    second->close();
    flushDeletes();
    EXPECT_TRUE(second.isNull());
}
