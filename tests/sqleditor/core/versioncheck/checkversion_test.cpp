#include "sqleditor/core/versioncheck/checkversion.h"

#include "tests/fixtures/windowwaiting.h"
#include "tests/sqleditor/editorfixture.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/versioncheck/versionfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace oracle::scripted;

void answerNextBox(const QString& button, QString* text = nullptr)
{
    onNextModal([button, text](QWidget* box) {
        if (text) {
            if (auto* message = box->findChild<QLabel*>("Message"))
                *text = message->text();
        }
        box->findChild<QAbstractButton*>(button)->click();
    });
}

class CheckVersionTest : public EditorWindowTest {
protected:
    CheckVersionTest()
    {
        main->currVerOwner = "vesk";
        main->currVerType = "PROCEDURE,FUNCTION,PACKAGE,PACKAGE BODY,TRIGGER";
        fixture.server->onPattern("from all_objects where owner=:upor")
            .returns({{"OBJECT_TYPE"}, {"OBJECT_NAME"}, {"TIMESTAMP"}},
                     {{"PACKAGE", "PKG_A", "2024-01-05:10:00:00"},
                      {"PACKAGE BODY", "PKG_A", "2024-01-05:10:00:00"},
                      {"PROCEDURE", "P_PLAIN", "2024-01-05:10:00:00"},
                      {"TRIGGER", "TRG_A", "2024-01-05:10:00:00"}});
        fixture.server->onPattern("from all_source where owner=:upor")
            .returns({{"NAME"}, {"TYPE"}, {"TEXT"}},
                     {{"PKG_A", "PACKAGE", "  MIVO_VERSION constant varchar2(6) := 'V01.03';\n"},
                      {"PKG_A", "PACKAGE BODY", "  -- MIVO_VERSION 'V01.03'\n"}});
        fixture.server->onPattern("from all_triggers where owner=:upor")
            .returns({{"TRIGGER_NAME"}, {"TRIGGER_BODY", oracle::FieldType::Long}},
                     {{"TRG_A", "begin\n  -- MIVO_VERSION 'V02.00'\n  null;\nend;"}, {"TRG_B", "begin null; end;"}});
    }
    ~CheckVersionTest() override
    {
        if (window)
            window->close();
    }

    QString versionFile(const QStringList& lines)
    {
        const QString path = folder.filePath("MIVO_OSN.VER");
        TextFile::save(path, lines);
        return path;
    }

    QStringList gridRows() const
    {
        QStringList rows;
        for (int row = 0; row < window->sgRes->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 4; ++column)
                cells.append(window->sgRes->item(row, column)->text());
            rows.append(cells.join('|'));
        }
        return rows;
    }

    const QStringList equalLines{"PACKAGE#PKG_A#V01.03#2024-01-05:10:00:00#",
                                 "PACKAGE BODY#PKG_A#V01.03#2024-01-05:10:00:00#",
                                 "PROCEDURE#P_PLAIN#      #2024-01-05:10:00:00#",
                                 "TRIGGER#TRG_A#V02.00#2024-01-05:10:00:00#"};

    QTemporaryDir folder;
    QPointer<TfmCheckVersion> window;
};

TEST_F(CheckVersionTest, UnattendedWithAllVersionsEqualSetsVersionOkAndCloses)
{
    main->VersionOK = false;
    window = new TfmCheckVersion(*main);
    window->pFile = versionFile(equalLines);
    window->pUser = "SCOTT";
    window->pObjects = "ALL";
    window->pAuto = true;
    window->show();
    window->FormActivate();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 3000);
    EXPECT_TRUE(main->VersionOK);
    for (const Call& call : fixture.server->executed())
        EXPECT_EQ(call.binds.value("UPOR"), "SCOTT") << call.sql.toStdString();
}

TEST_F(CheckVersionTest, UnattendedWithADifferenceOrAMissingFileStaysOpen)
{
    for (const QString& file : {versionFile({"PACKAGE#PKG_A#V01.02#2024-01-05:10:00:00#"}), folder.filePath("NONE.VER")}) {
        main->VersionOK = false;
        window = new TfmCheckVersion(*main);
        window->pFile = file;
        window->pUser = "SCOTT";
        window->pAuto = true;
        window->show();
        window->FormActivate();
        ASSERT_TRUE(fixtures::answered(*window->paWait));
        QTest::qWait(300);
        ASSERT_TRUE(window) << file.toStdString();
        EXPECT_FALSE(main->VersionOK);
        EXPECT_TRUE(window->sgRes->isVisible() || window->laStat->text().contains("NONE.VER"))
            << window->laStat->text().toStdString();
        window->close();
    }
}

TEST_F(CheckVersionTest, TheCompareShowsEveryDifference)
{
    window = new TfmCheckVersion(*main);
    window->show();
    window->FormActivate();
    EXPECT_EQ(window->edOwner->text(), "VESK") << "the owner preset from the settings, upper-cased";
    window->edOwner->setText("SCOTT");
    window->edVerFile->setText(versionFile({"PACKAGE#PKG_A#V01.02#2024-01-05:10:00:00#",
                                            "PACKAGE BODY#PKG_A#V01.03#2024-01-05:10:00:00#",
                                            "PROCEDURE#P_GONE#V01.00#2024-01-05:10:00:00#",
                                            "PROCEDURE#P_PLAIN#V07.00#2024-01-05:10:00:00#", "FUNCTION#F_BROKEN#V01"}));
    window->btStart->click();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_FALSE(main->VersionOK) << "an interactive compare never sets VersionOK";
    EXPECT_EQ(gridRows(), (QStringList{"|FUNCTION#F_BROKEN#V01|#5|line cannot be read: it has fewer than four fields "
                                       "closed by \"#\"",
                                       "PACKAGE|PKG_A|V01.02|V01.03", "PROCEDURE|P_GONE|V01.00|not EXIST",
                                       "TRIGGER|TRG_A|V02.00|not EXIST"}));
}

TEST_F(CheckVersionTest, EqualVersionsAreSaidAndAFileIsWrittenOnlyAfterYes)
{
    window = new TfmCheckVersion(*main);
    window->show();
    window->FormActivate();
    window->edOwner->setText("SCOTT");
    window->edVerFile->setText(versionFile(equalLines));
    QString said;
    answerNextBox("OK", &said);
    window->btStart->click();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(said, "Object Versions are Equal");
    EXPECT_FALSE(window->sgRes->isVisible());

    const QString created = folder.filePath("NEW.VER");
    window->edVerFile->setText(created);
    answerNextBox("No", &said);
    window->btCrVerFile->click();
    EXPECT_EQ(said, "Creating New Version File. Are You Sure?");
    EXPECT_FALSE(QFile::exists(created));
    answerNextBox("Yes");
    window->btCrVerFile->click();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(TextFile::load(created).lines, equalLines);
    EXPECT_EQ(window->laStat->text(), "File is Prepared");

    window->brShowVersion->click();
    ASSERT_TRUE(fixtures::answered(*window->paWait));
    EXPECT_EQ(gridRows(), (QStringList{"PACKAGE|PKG_A|V01.03|", "PACKAGE BODY|PKG_A|V01.03|",
                                       "PROCEDURE|P_PLAIN|      |", "TRIGGER|TRG_A|V02.00|"}));
}

// Each of the three reads held on the server: the window shows the wait with the buttons that need the
// session off, the reads run one after another, and an error, Esc or closing the window ends the action.
TEST_F(CheckVersionTest, EachReadRunsInTheBackgroundAndCanFailBeBrokenOrLeft)
{
    enum class Ending { Error, Escape, Close };
    const char* reads[] = {"from all_objects where owner=:upor", "from all_source where owner=:upor",
                           "from all_triggers where owner=:upor"};
    const QString file = versionFile(equalLines);
    for (int held = 0; held < 3; ++held) {
        for (const Ending ending : {Ending::Error, Ending::Escape, Ending::Close}) {
            SCOPED_TRACE(std::string(reads[held]) + " " + std::to_string(int(ending)));
            prompts->errors.clear();
            fixture.server->clearCalls();
            const int breaksBefore = fixture.server->breaks();
            if (ending == Ending::Error)
                fixture.server->onPattern(reads[held]).fails(942, "table or view does not exist").once();
            else
                fixture.server->onPattern(reads[held]).blocksUntilBreak().once();
            window = new TfmCheckVersion(*main);
            window->show();
            window->FormActivate();
            window->edOwner->setText("SCOTT");
            window->edVerFile->setText(file);
            window->btStart->click();
            if (ending == Ending::Error) {
                ASSERT_TRUE(fixtures::answered(*window->paWait));
                ASSERT_EQ(prompts->errors.size(), 1);
                EXPECT_TRUE(prompts->errors.at(0).contains("ORA-00942")) << prompts->errors.at(0).toStdString();
                EXPECT_EQ(window->laStat->text(), "");
                EXPECT_TRUE(window->btStart->isEnabled());
                EXPECT_EQ(fixture.server->executed().size(), held + 1) << "no read after the failing one";
                delete window;
                continue;
            }
            // The held read starts on the answer of the one before.
            ASSERT_TRUE(fixtures::processEventsUntil([&] { return fixture.server->waitForBlockedCall(std::chrono::milliseconds(0)); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(fixture.server->executed().size(), held + 1) << "the reads run one after another";
            EXPECT_TRUE(window->paWait->strip()->isVisible());
            EXPECT_EQ(window->laStat->text(), "PREPARING");
            EXPECT_FALSE(window->btStart->isEnabled());
            EXPECT_FALSE(window->btCrVerFile->isEnabled());
            EXPECT_TRUE(window->edOwner->isEnabled()) << "typing needs no session";
            if (ending == Ending::Close) {
                EXPECT_TRUE(window->close());
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(window.isNull());
                ASSERT_TRUE(fixtures::processEventsUntil([&] { return fixture.server->breaks() == breaksBefore + 1; }));
            } else {
                QApplication::setActiveWindow(window);
                QTest::keyClick(window, Qt::Key_Escape);
                ASSERT_TRUE(fixtures::answered(*window->paWait));
                EXPECT_EQ(fixture.server->breaks(), breaksBefore + 1);
                EXPECT_EQ(window->laStat->text(), "");
                EXPECT_TRUE(window->btStart->isEnabled());
                EXPECT_EQ(fixture.server->executed().size(), held + 1) << "Break ends the chain";
                delete window;
            }
            EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join('|').toStdString();
        }
    }
}

TEST_F(CheckVersionTest, EditsAreWrittenBackWhenLeftAndTextsAreEnglishUnlessSlovenian)
{
    main->currLanguage = "GER";
    window = new TfmCheckVersion(*main);
    window->show();
    window->FormActivate();
    EXPECT_EQ(window->MessCre, "Creating New Version File. Are You Sure?");
    window->edType->setFocus();
    window->edType->selectAll();
    QTest::keyClicks(window->edType, "package");
    QTest::keyClick(window->edType, Qt::Key_Return);
    EXPECT_EQ(window->edType->text(), "PACKAGE");
    EXPECT_EQ(main->currVerType, "PACKAGE");
    window->close();

    main->currLanguage = "SLO";
    window = new TfmCheckVersion(*main);
    EXPECT_EQ(window->MessCre, "Kreiranje nove verzije. Ali si prepričan?");
}

} // namespace
