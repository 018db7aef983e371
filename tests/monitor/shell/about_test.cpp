#include "monitor/shell/about.h"

#include "tests/monitor/monitorfixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

class MonitorAbout : public MonitorWindowTest {};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(MonitorAbout, OpensAsACentredMdiChildWithTheProgramsTitle)
{
    auto* about = new TfmAbout(monitor);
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
    QPointer<TfmAbout> first = new TfmAbout(monitor);
    QTest::mouseClick(first->Button1, Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(monitor.mdiArea()->subWindowList().isEmpty());

    QPointer<TfmAbout> second = new TfmAbout(monitor);
    EXPECT_EQ(monitor.mdiArea()->subWindowList(), QList<QMdiSubWindow*>{second.data()});
    second->close();
    flushDeletes();
    EXPECT_TRUE(second.isNull());
}
