#include "monitor/perf/choosestat.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/perf/perfparts.h"
#include "monitor/perf/perfsistem.h"
#include "monitor/perf/statfile.h"
#include "monitor/shell/filedialogs.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/text/textfile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfmChooseStat::TfmChooseStat(TfmMonitor& context, TfmPerfSistem& opener)
    : ProgramWindow<QDialog>(WindowClose::Hide, &opener),
      lbStat(new QListWidget(this)),
      edKomentar(new QLineEdit(this)),
      btSave(perfparts::button(this, QStringLiteral("btSave"), QString())),
      btLoad(perfparts::button(this, QStringLiteral("btLoad"), QString())),
      btZapri(perfparts::button(this, QStringLiteral("btZapri"), QString())),
      quStat(perfparts::dataSet(context.osOracle, this, QStringLiteral("quStat"),
                                {QStringLiteral("select statistic#,name from v$sysstat")})),
      context_(context),
      opener_(opener)
{
    setObjectName(QStringLiteral("fmChooseStat"));
    setModal(true);
    lbStat->setObjectName(QStringLiteral("lbStat"));
    lbStat->setSelectionMode(QAbstractItemView::MultiSelection);
    edKomentar->setObjectName(QStringLiteral("edKomentar"));

    auto* comment = new QHBoxLayout;
    comment->addWidget(new QLabel(QStringLiteral("Comment:"), this));
    comment->addWidget(edKomentar, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btSave);
    buttons->addWidget(btLoad);
    buttons->addStretch();
    buttons->addWidget(btZapri);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbStat, 1);
    layout->addLayout(comment);
    layout->addLayout(buttons);
    resize(460, 560);

    connect(btSave, &QPushButton::clicked, this, &TfmChooseStat::btSaveClick);
    connect(btLoad, &QPushButton::clicked, this, &TfmChooseStat::btLoadClick);
    connect(btZapri, &QPushButton::clicked, this, &QDialog::reject);
    createWindow();

    // The server's statistics are read in the background; a listing that fails closes the dialog.
    paWait = new WindowWait(this);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btSave, btLoad});
    quStat->setQueryAllRecords(true);
    oracle::RunOptions options;
    options.callTimeLimitMs = perfparts::kListCallLimitMs;
    try {
        paWait->open(*quStat, [this](const oracle::RunAnswer& answer) { listed(answer); }, options);
    } catch (const oracle::OracleError& error) {
        oracle::RunAnswer refused;
        refused.error = error;
        listed(refused);
    }
}

void TfmChooseStat::listed(const oracle::RunAnswer& answer)
{
    if (answer.failed()) {
        quStat->close();
        opened_ = false;
        if (!(answer.breakPressed && answer.broken()))
            context_.prompts().error(&opener_, QStringLiteral("The statistics of the server cannot be listed.\n\n") +
                                                   answer.error->text());
        reject();
        return;
    }
    for (quStat->first(); !quStat->eof(); quStat->next())
        lbStat->addItem(statfile::entryText(quStat->field(0)->asInteger(), quStat->field(1)->asString()));
    quStat->close();
    loadSelection(context_.currDir, context_.currStat);
}

TfmChooseStat::~TfmChooseStat() = default;

void TfmChooseStat::setTexts()
{
    setWindowTitle(QStringLiteral("Statistics"));
    btSave->setText(QStringLiteral("Save"));
    btLoad->setText(QStringLiteral("&Load"));
    btZapri->setText(QStringLiteral("&Zapri"));
}

void TfmChooseStat::btSaveClick()
{
    QStringList entries;
    for (int i = 0; i < lbStat->count(); ++i)
        if (lbStat->item(i)->isSelected())
            entries.append(lbStat->item(i)->text());
    const QString fileName = context_.fileDialogs().saveFileName(this, context_.currDir, QStringLiteral("sta (*.sta)"),
                                                                 QStringLiteral("sta"));
    if (fileName.isEmpty())
        return;
    try {
        TextFile::save(fileName, statfile::write(edKomentar->text(), entries));
    } catch (const TextFileError& error) {
        context_.prompts().error(this, QString::fromUtf8(error.what()));
        return;
    }
    context_.FileDirName(fileName, context_.currStat, context_.currDir);
}

void TfmChooseStat::btLoadClick()
{
    const QString fileName = context_.fileDialogs().openFileName(this, context_.currDir, QStringLiteral("sta (*.sta)"));
    if (fileName.isEmpty())
        return;
    context_.FileDirName(fileName, context_.currStat, context_.currDir);
    loadSelection(context_.currDir, context_.currStat);
}

void TfmChooseStat::loadSelection(const QString& folder, const QString& fileName)
{
    const statfile::ReadResult read = statfile::readStatistics(folder, fileName);
    if (!read.problem.isEmpty())
        context_.prompts().error(this, read.problem);
    opener_.nizStat = read.list;
    edKomentar->setText(read.comment);
    for (int i = 0; i < lbStat->count(); ++i) {
        QListWidgetItem* item = lbStat->item(i);
        const qint64 number = statfile::entryNumber(item->text());
        item->setSelected(number >= 0 && statfile::listHolds(read.list, number));
    }
}
