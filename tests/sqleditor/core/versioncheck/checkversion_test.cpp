#include "sqleditor/core/versioncheck/checkversion.h"

#include "tests/sqleditor/editorfixture.h"

#include "platform/text/textfile.h"
#include "sqleditor/core/versioncheck/versionfile.h"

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
    EXPECT_TRUE(main->VersionOK);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 3000);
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
    EXPECT_EQ(TextFile::load(created).lines, equalLines);
    EXPECT_EQ(window->laStat->text(), "File is Prepared");

    window->brShowVersion->click();
    EXPECT_EQ(gridRows(), (QStringList{"PACKAGE|PKG_A|V01.03|", "PACKAGE BODY|PKG_A|V01.03|",
                                       "PROCEDURE|P_PLAIN|      |", "TRIGGER|TRG_A|V02.00|"}));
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
