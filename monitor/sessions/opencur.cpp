#include "monitor/sessions/opencur.h"

#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/sessions/sistemparts.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace sistemparts;

namespace {

const QString kCaption = QStringLiteral("Odprti kazalci ");

} // namespace

TfmOpenCur::TfmOpenCur(TfmMonitor& context, qint64 sid, const QString& type)
    : MonitorChild(context, DebugSwitch::Ignore), currSID(sid), currType(type), pcOpenCur(new QTabWidget)
{
    setObjectName(QStringLiteral("fmOpenCur"));
    quOpenCur = dataSet(this, QStringLiteral("quOpenCur"),
                        {QStringLiteral("select sql_text from GV$OPEN_CURSOR"), QStringLiteral("where sid=:sid and "),
                         QStringLiteral("     (:tekst='ALL' or upper(sql_text) like :tekst)")});
    quOpenCur->declareVariable(QStringLiteral("sid"), oracle::VariableType::Integer);
    quOpenCur->declareVariable(QStringLiteral("tekst"), oracle::VariableType::String);
    quAllOpen = dataSet(this, QStringLiteral("quAllOpen"),
                        {QStringLiteral("select sid,user_name,count(*) from GV$OPEN_CURSOR"),
                         QStringLiteral("group by sid,user_name")});
    quStevec = dataSet(this, QStringLiteral("quStevec"), {QStringLiteral("select count(*) stevec  from GV$OPEN_CURSOR")});

    TabOpenCur = new QWidget;
    edTekst = upperEdit(TabOpenCur, QStringLiteral("edTekst"));
    btOpenCur = button(TabOpenCur, QStringLiteral("btOpenCur"), QStringLiteral("&Osveži"));
    QPushButton* close1 = button(TabOpenCur, QStringLiteral("btZapri"), QStringLiteral("&Zapri"));
    auto* tools1 = new QHBoxLayout;
    tools1->addWidget(new QLabel(QStringLiteral("Filter:"), TabOpenCur));
    tools1->addWidget(edTekst);
    tools1->addWidget(btOpenCur);
    tools1->addWidget(close1);
    tools1->addStretch();
    auto* page1 = new QVBoxLayout(TabOpenCur);
    page1->addLayout(tools1);
    page1->addWidget(grid(TabOpenCur, QStringLiteral("dbgOpenCur"), quOpenCur));

    TabAllOpen = new QWidget;
    edStevec = lineEdit(TabAllOpen, QStringLiteral("edStevec"));
    edStevec->setReadOnly(true);
    btAllOpen = button(TabAllOpen, QStringLiteral("btAllOpen"), QStringLiteral("&Osveži"));
    QPushButton* close2 = button(TabAllOpen, QStringLiteral("btZapri2"), QStringLiteral("&zapri"));
    auto* tools2 = new QHBoxLayout;
    tools2->addWidget(new QLabel(QStringLiteral("Odprti kazalci::"), TabAllOpen));
    tools2->addWidget(edStevec);
    tools2->addWidget(btAllOpen);
    tools2->addWidget(close2);
    tools2->addStretch();
    auto* page2 = new QVBoxLayout(TabAllOpen);
    page2->addLayout(tools2);
    page2->addWidget(grid(TabAllOpen, QStringLiteral("dbgAllOpen"), quAllOpen));

    pcOpenCur->addTab(TabOpenCur, QStringLiteral("Kazalci seje"));
    pcOpenCur->addTab(TabAllOpen, QStringLiteral("Vsi kazalci"));
    setWidget(pcOpenCur);
    paWait = new WindowWait(pcOpenCur);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btOpenCur, btAllOpen});

    connect(btOpenCur, &QPushButton::clicked, this, &TfmOpenCur::refreshOpenCursors);
    connect(edTekst, &QLineEdit::returnPressed, this, &TfmOpenCur::refreshOpenCursors);
    connect(btAllOpen, &QPushButton::clicked, this, &TfmOpenCur::refreshAllOpen);
    connect(close1, &QPushButton::clicked, this, &QWidget::close);
    connect(close2, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmOpenCur::setTexts()
{
    setWindowTitle(kCaption);
}

TfmOpenCur::~TfmOpenCur()
{
    quOpenCur->close();
    quAllOpen->close();
}

void TfmOpenCur::FormActivate()
{
    if (currType == QLatin1String("OPEN")) {
        refreshOpenCursors();
        pcOpenCur->setCurrentWidget(TabOpenCur);
        setWindowTitle(kCaption + QStringLiteral("   Session:") + QString::number(currSID));
    } else {
        refreshAllOpen();
        pcOpenCur->setCurrentWidget(TabAllOpen);
        setWindowTitle(QStringLiteral("Open Cursors"));
    }
}

void TfmOpenCur::refreshOpenCursors()
{
    quOpenCur->close();
    quOpenCur->setVariable(QStringLiteral("sid"), currSID);
    quOpenCur->setVariable(QStringLiteral("tekst"), edTekst->text().isEmpty() ? QStringLiteral("ALL")
                                                                              : edTekst->text().toUpper() + QLatin1Char('%'));
    openInBackground(*paWait, fmMonitor.prompts(), {quOpenCur});
}

void TfmOpenCur::refreshAllOpen()
{
    openInBackground(*paWait, fmMonitor.prompts(), {quStevec}, [this] {
        edStevec->setText(quStevec->isEmpty() ? QString() : quStevec->fieldByName(QStringLiteral("stevec"))->asString());
        quStevec->close();
        openInBackground(*paWait, fmMonitor.prompts(), {quAllOpen});
    });
}
