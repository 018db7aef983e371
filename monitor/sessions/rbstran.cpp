#include "monitor/sessions/rbstran.h"

#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/sistemparts.h"
#include "platform/oracle/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace sistemparts;

TfmRBSTran::TfmRBSTran(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmRBSTran"));
    // The lock's session leads to its server process through v$session.
    quRBSTran = dataSet(this, QStringLiteral("quRBSTran"),
                        {QStringLiteral("select substr(r.name,1,15) ROLLBACK_SEG,"),
                         QStringLiteral("          l.sid     ORACLE_PID,"), QStringLiteral("          p.spid  SYSTEM_PID,"),
                         QStringLiteral("          nvl(p.username,'NO_TRANSACTION') TRANSACTION,"),
                         QStringLiteral("          p.TERMINAL "),
                         QStringLiteral("from v$lock l,v$session s,v$process p,v$rollname r"),
                         QStringLiteral("    where l.sid=s.sid(+)"), QStringLiteral("    AND   s.paddr=p.addr(+)"),
                         QStringLiteral("    AND   trunc(l.id1(+)/65536)=r.usn"), QStringLiteral("    AND   l.type(+)='TX'"),
                         QStringLiteral("    AND l.lmode(+)=6"), QStringLiteral(" order by r.name")});
    auto* client = new QWidget;
    btRefresh = button(client, QStringLiteral("btRefresh"), QStringLiteral("."));
    btZapri = button(client, QStringLiteral("btZapri"), QStringLiteral("&Zapri"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(btRefresh);
    tools->addStretch();
    tools->addWidget(btZapri);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(tools);
    layout->addWidget(grid(client, QStringLiteral("dbgRBSTran"), quRBSTran));
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btRefresh});
    connect(btRefresh, &QPushButton::clicked, this, &TfmRBSTran::btRefreshClick);
    connect(btZapri, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmRBSTran::setTexts()
{
    setWindowTitle(QStringLiteral("RBS-transakcije"));
}

void TfmRBSTran::FormActivate()
{
    btRefreshClick();
}

void TfmRBSTran::btRefreshClick()
{
    openInBackground(*paWait, fmMonitor.prompts(), {quRBSTran});
}
