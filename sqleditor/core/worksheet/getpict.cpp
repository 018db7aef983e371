#include "sqleditor/core/worksheet/getpict.h"

#include "common/prompts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/oracleerror.h"
#include "platform/text/textfile.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbimage.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TfmGetPict* fmGetPict = nullptr;

bool OpenFileDialog::execute(QWidget* parent)
{
    QString chosen;
    if (chooser) {
        chosen = chooser(parent, *this);
    } else {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(defaultSuffix);
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

TfmGetPict::TfmGetPict(TfmMain& context, QWidget* parent) : EditorWindow(context, WindowClose::Free, parent)
{
    setObjectName(QStringLiteral("fmGetPict"));
    fmGetPict = this;

    DBImage = new widgets::TDBImage(this);
    DBImage->setObjectName(QStringLiteral("DBImage"));
    DBMemo = new widgets::TDBMemo(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LoadButton = new QToolButton(this);
    LoadButton->setObjectName(QStringLiteral("LoadButton"));
    LoadButton->setAutoRaise(true);
    LoadButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btExit = new QPushButton(this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btExit->setAutoDefault(false);

    OpenPictureDialog.filter = QStringLiteral("Bitmaps (*.bmp,*.jpg) (*.jpg *.bmp)");
    OpenMemoDialog.filter = QStringLiteral("teksti (*.txt)");
    OpenMemoDialog.defaultSuffix = QStringLiteral("txt");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBImage, 1);
    layout->addWidget(DBMemo, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LoadButton);
    bottom->addStretch();
    bottom->addWidget(btExit);
    layout->addLayout(bottom);

    connect(LoadButton, &QToolButton::clicked, this, &TfmGetPict::LoadButtonClick);
    connect(btExit, &QPushButton::clicked, this, &TfmGetPict::btExitClick);

    createWindow();
    resize(560, 440);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

TfmGetPict::~TfmGetPict()
{
    if (fmGetPict == this)
        fmGetPict = nullptr;
}

void TfmGetPict::setTexts()
{
    setWindowTitle(QStringLiteral("Show/Load Blob"));
    LoadButton->setText(QStringLiteral("Load picture..."));
    btExit->setText(QStringLiteral("&Exit"));
    nizErr = text("This result cannot be changed: only the result of a query with ROWID in its select list can "
                "take a file.",
                "Rezultata ni mogoče spreminjati: datoteko lahko naložite le v rezultat poizvedbe, ki vsebuje "
                "ROWID.");
    nizNoPicture = text("The file is not a picture that can be shown: ", "Datoteka ni slika, ki jo je mogoče prikazati: ");
    nizErrRead = text("The file cannot be read: ", "Datoteke ni mogoče prebrati: ");
}

void TfmGetPict::showField(widgets::DataSource* source, const QString& fieldName, bool picture)
{
    source_ = source;
    pImage = picture;
    if (picture) {
        LoadButton->setText(QStringLiteral("Load Image"));
        DBImage->setDataSource(source);
        DBImage->setDataField(fieldName);
        DBImage->show();
        DBMemo->hide();
    } else {
        LoadButton->setText(QStringLiteral("Load text"));
        DBImage->hide();
        DBMemo->setDataSource(source);
        DBMemo->setDataField(fieldName);
        DBMemo->show();
    }
    const oracle::DataSet* dataSet = source->dataSet();
    popravljanje = dataSet && dataSet->cachedUpdates();
    // Without cached updates a change could never be posted (the result has no ROWID): the text is shown
    // read-only.
    DBMemo->setDataReadOnly(!popravljanje);
}

void TfmGetPict::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfmGetPict::FormActivate()
{
    if (pImage || !popravljanje || !source_ || !source_->activeDataSet())
        return;
    fmMain.prompts().reportErrorsUnlessBusy(this, [this] { source_->activeDataSet()->edit(); });
}

void TfmGetPict::LoadButtonClick()
{
    if (!popravljanje) {
        fmMain.prompts().information(this, nizErr);
        return;
    }
    try {
        if (pImage)
            loadPicture();
        else
            loadText();
    } catch (const oracle::OracleError& error) {
        fmMain.prompts().error(this, error.text());
    } catch (const TextFileError& error) {
        fmMain.prompts().error(this, nizErrRead + QString::fromLocal8Bit(error.what()));
    }
}

void TfmGetPict::loadPicture()
{
    oracle::DataSet* dataSet = source_ ? source_->activeDataSet() : nullptr;
    if (!dataSet)
        return;
    dataSet->edit();
    if (!OpenPictureDialog.execute(this))
        return;
    QFile file(OpenPictureDialog.fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fmMain.prompts().error(this, nizErrRead + OpenPictureDialog.fileName);
        return;
    }
    const QByteArray bytes = file.readAll();
    if (!DBImage->loadPicture(bytes))
        fmMain.prompts().error(this, nizNoPicture + OpenPictureDialog.fileName);
}

void TfmGetPict::loadText()
{
    if (!OpenMemoDialog.execute(this))
        return;
    const TextList text = TextFile::load(OpenMemoDialog.fileName);
    DBMemo->setPlainText(text.lines.join(QLatin1Char('\n')));
    DBMemo->updateRecord();
}

void TfmGetPict::btExitClick()
{
    close();
}

void TfmGetPict::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfmGetPict::FormClose()
{
    if (pImage || !popravljanje)
        return;
    try {
        DBMemo->updateRecord();
    } catch (const oracle::OracleError& error) {
        fmMain.prompts().error(this, error.text());
    }
}

bool showGetPict(TfmMain& context, widgets::DataSource* source, const QString& fieldName, QWidget* parent)
{
    const oracle::DataSet* dataSet = source ? source->activeDataSet() : nullptr;
    const oracle::Field* field = dataSet && !fieldName.isEmpty() ? dataSet->findField(fieldName) : nullptr;
    if (!field)
        return false;
    const oracle::FieldType type = field->type();
    const bool picture = type == oracle::FieldType::Blob || type == oracle::FieldType::LongRaw;
    const bool text = type == oracle::FieldType::Clob || type == oracle::FieldType::Long;
    if (!picture && !text)
        return false;
    auto* window = new TfmGetPict(context, parent);
    window->showField(source, fieldName, picture);
    window->exec();
    return true;
}
