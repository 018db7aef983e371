#include "worksheet_testsupport.h"

#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbimage.h"
#include "sqleditor/core/worksheet/getpict.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using oracle::FieldType;
using oracle::DataSet;

QByteArray pictureBytes(const QSize& size, const QColor& colour, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QString pictureQuery = QStringLiteral("select p.rowid, p.id, p.name, p.pict from pictures p");
const QString pictureQueryNoRowid = QStringLiteral("select id, name, pict from pictures");

class BlobViewer : public WorksheetTest {
protected:
    BlobViewer()
    {
        serverPicture = pictureBytes(QSize(7, 5), Qt::red, "PNG");
        server().on(pictureQuery).returns(
            {{"ROWID", FieldType::RowId}, {"ID", FieldType::Integer}, {"NAME"}, {"PICT", FieldType::Blob}},
            {{"AAA1", 1, "logo", serverPicture}});
        server().on(pictureQueryNoRowid)
            .returns({{"ID", FieldType::Integer}, {"NAME"}, {"PICT", FieldType::Blob}}, {{1, "logo", serverPicture}});
    }

    void runQuery(const QString& sql)
    {
        open();
        sheet->show();
        runAndWait(sql);
        ASSERT_EQ(sheet->pcResp->currentWidget(), sheet->TabRespGrid);
    }

    // Double-clicks the first row's cell of the field as a user does; `onViewer` then drives the viewer when
    // one opens, and the viewer is closed with its Exit button unless `onViewer` closed it. True when the
    // viewer opened.
    bool doubleClick(const QString& fieldName, const std::function<void(TfmGetPict&)>& onViewer = {})
    {
        bool opened = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QPointer<TfmGetPict> viewer = qobject_cast<TfmGetPict*>(QApplication::activeModalWidget());
            if (!viewer || !viewer->isVisible())
                return;
            watch.stop();
            opened = true;
            EXPECT_EQ(fmGetPict, viewer.data());
            if (onViewer)
                onViewer(*viewer);
            if (viewer && viewer->isVisible())
                viewer->btExit->click();
        });
        watch.start();
        QTableView* grid = sheet->dbgSelect;
        const int column = sheet->dbgSelect->dataModel()->columnOfField(fieldName);
        EXPECT_GE(column, 0) << fieldName.toStdString();
        const QRect cell = grid->visualRect(grid->model()->index(0, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(fmGetPict, nullptr) << "the viewer frees itself on close";
        for (const QWidget* editor : grid->viewport()->findChildren<QWidget*>())
            EXPECT_FALSE(editor->isVisible()) << "no cell editor opens behind the viewer";
        return opened;
    }

    // Answers the viewer's next open dialog with `path`, recording the filter it offered.
    static void chooseFile(OpenFileDialog& dialog, const QString& path, QString* offeredFilter = nullptr)
    {
        dialog.chooser = [path, offeredFilter](QWidget*, const OpenFileDialog& asked) {
            if (offeredFilter)
                *offeredFilter = asked.filter;
            return path;
        };
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir files;
    QByteArray serverPicture;
};

TEST_F(BlobViewer, ADoubleClickOnANumberOrTextColumnDoesNothing)
{
    runQuery(pictureQuery);
    const int sent = server().executed().size();
    for (const char* field : {"ID", "NAME"}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(doubleClick(field));
    }
    EXPECT_EQ(server().executed().size(), sent);
    EXPECT_TRUE(prompts->messages.isEmpty());
    EXPECT_TRUE(prompts->errors.isEmpty());
    sheet->btRollback->click();
}

TEST_F(BlobViewer, ABlobColumnOpensThePictureFromTheServer)
{
    runQuery(pictureQuery);
    EXPECT_TRUE(doubleClick("PICT", [](TfmGetPict& viewer) {
        EXPECT_EQ(viewer.windowTitle(), "Show/Load Blob");
        EXPECT_TRUE(viewer.isModal());
        EXPECT_TRUE(viewer.pImage);
        EXPECT_TRUE(viewer.popravljanje);
        EXPECT_TRUE(viewer.DBImage->isVisible());
        EXPECT_FALSE(viewer.DBMemo->isVisible());
        EXPECT_EQ(viewer.LoadButton->text(), "Load Image");
        EXPECT_EQ(viewer.btExit->text(), "&Exit");
        const QImage shown = viewer.DBImage->picture();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(), QSize(7, 5));
        EXPECT_EQ(QColor(shown.pixel(3, 2)), QColor(Qt::red));
    }));
    EXPECT_EQ(sheet->quDynWork->state(), DataSet::State::Browse) << "showing a picture changes nothing";
}

struct TextCase {
    const char* name;
    FieldType type;
};

class BlobViewerText : public BlobViewer, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BlobViewerText, ALongTextColumnOpensTheTextForEditing)
{
    server().on("select n.rowid, n.note from notes n")
        .returns({{"ROWID", FieldType::RowId}, {"NOTE", GetParam().type}}, {{"AAA7", "first line\nsecond line"}});
    server().onPattern("^update notes set").rowsProcessed(1);
    runQuery("select n.rowid, n.note from notes n");
    EXPECT_TRUE(doubleClick("NOTE", [](TfmGetPict& viewer) {
        EXPECT_FALSE(viewer.pImage);
        EXPECT_FALSE(viewer.DBImage->isVisible());
        EXPECT_TRUE(viewer.DBMemo->isVisible());
        EXPECT_EQ(viewer.LoadButton->text(), "Load text");
        EXPECT_EQ(viewer.DBMemo->toPlainText(), "first line\nsecond line");
        EXPECT_FALSE(viewer.DBMemo->isReadOnly());
        EXPECT_EQ(viewer.DBMemo->dataSource()->dataSet()->state(), DataSet::State::Edit);
        viewer.DBMemo->setFocus();
        QTest::keyClick(viewer.DBMemo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(viewer.DBMemo, "!");
    }));
    EXPECT_EQ(sheet->quDynWork->state(), DataSet::State::Edit) << "the row stays in edit mode";
    EXPECT_TRUE(sheet->btCommit->isEnabled());
    sheet->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    const auto updates = executedMatching("update notes set");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().sql, "update notes set NOTE = :V2 where rowid = :ROWID_");
    EXPECT_EQ(updates.first().binds.value("V2").toString(), "first line\nsecond line!");
    EXPECT_EQ(updates.first().binds.value("ROWID_"), "AAA7");
    EXPECT_EQ(server().commits(), 1);
}

INSTANTIATE_TEST_SUITE_P(Types, BlobViewerText,
                         ::testing::Values(TextCase{"Clob", FieldType::Clob}, TextCase{"Long", FieldType::Long}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* language;
    const char* message;
};

class BlobViewerRefusal : public BlobViewer, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(BlobViewerRefusal, LoadIsRefusedOnAQueryWithoutRowid)
{
    main->currLanguage = GetParam().language;
    runQuery(pictureQueryNoRowid);
    bool asked = false;
    EXPECT_TRUE(doubleClick("PICT", [&asked](TfmGetPict& viewer) {
        EXPECT_FALSE(viewer.popravljanje);
        EXPECT_FALSE(viewer.DBImage->picture().isNull()) << "the picture is shown all the same";
        viewer.OpenPictureDialog.chooser = [&asked](QWidget*, const OpenFileDialog&) {
            asked = true;
            return QString();
        };
        viewer.LoadButton->click();
    }));
    EXPECT_FALSE(asked);
    EXPECT_EQ(prompts->messages, QStringList{QString::fromUtf8(GetParam().message)});
    EXPECT_EQ(sheet->quDynWork->state(), DataSet::State::Browse);
    EXPECT_FALSE(sheet->quDynWork->updatesPending());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, BlobViewerRefusal,
    ::testing::Values(RefusalCase{"ENG", "This result cannot be changed: only the result of a query with ROWID in "
                                         "its select list can take a file."},
                      RefusalCase{"SLO", "Rezultata ni mogoče spreminjati: datoteko lahko naložite le v rezultat "
                                         "poizvedbe, ki vsebuje ROWID."}),
    [](const auto& info) { return std::string(info.param.language); });

TEST_F(BlobViewer, TextWithoutRowidIsShownReadOnlyAndLoadIsRefused)
{
    server().on("select note from notes").returns({{"NOTE", FieldType::Clob}}, {{"kept as it is"}});
    runQuery("select note from notes");
    EXPECT_TRUE(doubleClick("NOTE", [this](TfmGetPict& viewer) {
        EXPECT_EQ(viewer.DBMemo->toPlainText(), "kept as it is");
        EXPECT_TRUE(viewer.DBMemo->isReadOnly());
        chooseFile(viewer.OpenMemoDialog, writeFile("new.txt", "other\n"));
        viewer.LoadButton->click();
        EXPECT_EQ(viewer.DBMemo->toPlainText(), "kept as it is");
    }));
    EXPECT_EQ(prompts->messages.size(), 1);
    EXPECT_EQ(sheet->quDynWork->state(), DataSet::State::Browse);
}

TEST_F(BlobViewer, ALoadedPictureReplacesTheFieldAndCommitSendsItsBytes)
{
    server().onPattern("^update pictures set").rowsProcessed(1);
    const QByteArray loaded = pictureBytes(QSize(4, 9), Qt::blue, "BMP");
    const QString path = writeFile("blue.bmp", loaded);
    runQuery(pictureQuery);
    QString offered;
    EXPECT_TRUE(doubleClick("PICT", [&](TfmGetPict& viewer) {
        chooseFile(viewer.OpenPictureDialog, path, &offered);
        viewer.LoadButton->click();
        EXPECT_EQ(viewer.DBImage->picture().size(), QSize(4, 9));
        EXPECT_EQ(QColor(viewer.DBImage->picture().pixel(1, 1)), QColor(Qt::blue));
    }));
    EXPECT_EQ(offered, "Bitmaps (*.bmp,*.jpg) (*.jpg *.bmp)");
    EXPECT_TRUE(prompts->errors.isEmpty()) << prompts->errors.join(" | ").toStdString();
    EXPECT_EQ(sheet->quDynWork->state(), DataSet::State::Edit);
    EXPECT_EQ(sheet->quDynWork->fieldByName("PICT")->asBytes(), loaded);
    EXPECT_TRUE(executedMatching("update pictures").isEmpty()) << "nothing is sent before Commit";
    EXPECT_TRUE(sheet->btCommit->isEnabled());

    sheet->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    const auto updates = executedMatching("update pictures set");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().sql, "update pictures set PICT = :V4 where rowid = :ROWID_");
    EXPECT_EQ(updates.first().binds.value("V4").toByteArray(), loaded);
    EXPECT_EQ(updates.first().binds.value("ROWID_"), "AAA1");
    EXPECT_EQ(server().commits(), 1);
    EXPECT_FALSE(sheet->btCommit->isEnabled());
}

TEST_F(BlobViewer, AFileThatIsNoPictureLeavesTheFieldAsItWas)
{
    const QString path = writeFile("notes.bmp", "plain words, no picture");
    runQuery(pictureQuery);
    EXPECT_TRUE(doubleClick("PICT", [&](TfmGetPict& viewer) {
        chooseFile(viewer.OpenPictureDialog, path);
        viewer.LoadButton->click();
        EXPECT_EQ(viewer.DBImage->picture().size(), QSize(7, 5));
    }));
    EXPECT_EQ(prompts->errors, QStringList{"The file is not a picture that can be shown: " + path});
    EXPECT_EQ(sheet->quDynWork->fieldByName("PICT")->asBytes(), serverPicture);
    EXPECT_FALSE(sheet->quDynWork->modified());
    sheet->btRollback->click();
    EXPECT_TRUE(executedMatching("update pictures").isEmpty());
}

TEST_F(BlobViewer, ALoadedTextFileReplacesTheTextAndCommitSendsIt)
{
    server().on("select n.rowid, n.note from notes n")
        .returns({{"ROWID", FieldType::RowId}, {"NOTE", FieldType::Clob}}, {{"AAA7", "old"}});
    server().onPattern("^update notes set").rowsProcessed(1);
    const QString path = writeFile("pesem.txt", QString::fromUtf8("Čas je\r\nza čaj\r\n").toUtf8());
    runQuery("select n.rowid, n.note from notes n");
    QString offered;
    EXPECT_TRUE(doubleClick("NOTE", [&](TfmGetPict& viewer) {
        EXPECT_EQ(viewer.OpenMemoDialog.defaultSuffix, "txt");
        chooseFile(viewer.OpenMemoDialog, path, &offered);
        viewer.LoadButton->click();
        EXPECT_EQ(viewer.DBMemo->toPlainText(), QString::fromUtf8("Čas je\nza čaj"));
    }));
    EXPECT_EQ(offered, "teksti (*.txt)");
    sheet->btCommit->click();
    ASSERT_TRUE(fixtures::answered(*sheet->commitWait));
    const auto updates = executedMatching("update notes set");
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().binds.value("V2").toString(), QString::fromUtf8("Čas je\nza čaj"));
    EXPECT_EQ(server().commits(), 1);
}

} // namespace
