#include "sqleditor/core/shell/about.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

QStringList topLevelTexts(const QTreeWidget* tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(EditorAbout, ShowsTheMakerAndThreeHelpPages)
{
    QPointer<TfmAbout> about = new TfmAbout;
    about->show();
    EXPECT_EQ(about->windowTitle(), "About PL-SQL Editor");
    EXPECT_TRUE(about->isWindow());
    EXPECT_EQ(about->size(), QSize(622, 515));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(about->pos(), QPoint(screen.x() + (screen.width() - 622) / 2, screen.y() + (screen.height() - 515) / 2));

    EXPECT_EQ(about->laMaker->font().pixelSize(), 16);
    EXPECT_EQ(about->laMaker->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(about->laVersion->text().contains("7.0.2.14"));
    EXPECT_EQ(about->btExit->text(), "&Exit");

    ASSERT_EQ(about->pcAbout->count(), 3);
    EXPECT_EQ(about->pcAbout->tabText(0), "Version");
    EXPECT_EQ(about->pcAbout->tabText(1), "Instalation Hints");
    EXPECT_EQ(about->pcAbout->tabText(2), "Start Parameters");
    EXPECT_EQ(about->pcAbout->widget(0), about->tvVersion);
    EXPECT_EQ(about->pcAbout->widget(1), about->tvInstalation);
    EXPECT_EQ(about->pcAbout->widget(2), about->tvParameters);

    EXPECT_EQ(topLevelTexts(about->tvVersion),
              (QStringList{"ver 7.0x", "ver 6.0x", "ver 5.0x", "ver 4.0x", "ver 3.0x", "ver 2.3x"}));
    EXPECT_EQ(topLevelTexts(about->tvInstalation),
              (QStringList{"Tables", "Procedures/Functions", "Rights", "Instalation", "Files"}));
    for (QTreeWidget* tree : {about->tvVersion, about->tvInstalation, about->tvParameters})
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            EXPECT_GT(tree->topLevelItem(i)->childCount(), 0) << tree->topLevelItem(i)->text(0).toStdString();
    delete about;
}

TEST(EditorAbout, StartParametersNameEveryBatchCommand)
{
    TfmAbout about;
    QStringList commands;
    const QStringList nodes = topLevelTexts(about.tvParameters);
    ASSERT_FALSE(nodes.isEmpty());
    EXPECT_TRUE(nodes.first().startsWith("Mivo_sql "));
    for (const QString& node : nodes.mid(1))
        commands.append(node.section(' ', 0, 0));
    commands.sort();
    QStringList expected{"LARGERB",   "RESTRICTEDLOGIN", "CONNECT",        "OWNER",        "SCRIPT",
                         "GRANT",     "COMPARE",         "CHECK_TABLES",   "SISTEM",       "IZVEDISQL",
                         "REFRESH",   "LASTVERSIONCHECK", "IMPORT",        "VERSION",      "ERRORS",
                         "SHOWLOG",   "SAVELOGINDATA",   "USELOGINDATA",   "CLEARLOGINDATA", "LANGUAGE"};
    expected.sort();
    EXPECT_EQ(commands, expected);
}

TEST(EditorAbout, ExitFreesTheWindowAndOpeningAgainCreatesANewOne)
{
    QPointer<TfmAbout> first = new TfmAbout;
    first->show();
    QTest::mouseClick(first->btExit, Qt::LeftButton);
    flushDeletes();
    EXPECT_TRUE(first.isNull());

    QPointer<TfmAbout> second = new TfmAbout;
    second->show();
    EXPECT_TRUE(second->isVisible());
    second->close();
    flushDeletes();
    EXPECT_TRUE(second.isNull());
}
