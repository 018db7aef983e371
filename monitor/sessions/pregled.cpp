#include "monitor/sessions/pregled.h"

#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/sistemparts.h"
#include "platform/oracle/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sistemparts;

TfmPregled::TfmPregled(TfmMonitor& context, const QString& viewName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPregled"));
    setWindowTitle(QStringLiteral("PREGLED"));
    resize(800, 500);
    quPregled = dataSet(this, QStringLiteral("quPregled"), {});
    quPregled->setSession(context.osOracle);
    QString quoted = viewName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quPregled->setSQL(QStringLiteral("select * from \"") + quoted + QLatin1Char('"'));
    btZapri = button(this, QStringLiteral("btZapri"), QStringLiteral("&Zapri"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btZapri);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid(this, QStringLiteral("dbgPregled"), quPregled));
    layout->addLayout(buttons);
    connect(btZapri, &QPushButton::clicked, this, &QDialog::accept);
    // The rows are read in the background; "Zapri" closes at once, breaking a read still running.
    paWait = new WindowWait(this);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    openInBackground(*paWait, context.prompts(), {quPregled});
}
