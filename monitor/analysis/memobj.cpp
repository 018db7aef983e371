/*
 * Shows the sizes of stored objects from dba_object_size in a grid, filtered by owner, name and
 * type. The constructor builds the query and the widgets, and FormCreate fills in the owner.
 * btRefreshClick then turns the three filter inputs into LIKE patterns and opens the query in the
 * background. The grid stays hidden until an open has succeeded.
 */
#include "monitor/analysis/memobj.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/analysis/analysislogic.h"
#include "monitor/analysis/analysisparts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/widgets/datasource.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace analysisparts;

TfmMemObj::TfmMemObj(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmMemObj"));
    // All three conditions are LIKE on a bind variable, so each variable needs a pattern before
    // the query is opened. In Oracle a LIKE against null matches no row.
    quMemObj = dataSet(context.osOracle, this, QStringLiteral("quMemObj"),
                       {QStringLiteral("select substr(owner,1,20),name,type,source_size,parsed_size,code_size,error_size"),
                        QStringLiteral("   from dba_object_size"),
                        QStringLiteral("  where owner like :userVH and name like :nameVH and type like :typeVH")},
                       {"userVH", "nameVH", "typeVH"});

    auto* client = new QWidget;
    edUser = lineEdit(client, QStringLiteral("edUser"));
    edName = lineEdit(client, QStringLiteral("edName"));
    cbType = new QComboBox(client);
    cbType->setObjectName(QStringLiteral("cbType"));
    // Editable, so the type may also be typed in. btRefreshClick reads the current text, not the
    // index of a list entry.
    cbType->setEditable(true);
    cbType->addItems({QStringLiteral("ALL"), QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE"),
                      QStringLiteral("PACKAGE BODY"), QStringLiteral("PROCEDURE"), QStringLiteral("SEQUENCE"),
                      QStringLiteral("SYNONYM"), QStringLiteral("TABLE"), QStringLiteral("TYPE"), QStringLiteral("VIEW")});
    btRefresh = button(client, QStringLiteral("btRefresh"), QString());
    btRefresh->setDefault(true);
    dbgMemObj = new TThemedDBGrid(client);
    dbgMemObj->setObjectName(QStringLiteral("dbgMemObj"));
    dbgMemObj->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    dbgMemObj->setDataSource(new widgets::DataSource(quMemObj, this));
    // Without an answer there is nothing to show. While the grid is hidden, the stretch at the end
    // of the layout takes the free height and keeps the filters at the top.
    dbgMemObj->hide();

    auto* filters = new QHBoxLayout;
    for (const auto& [caption, field] : {std::pair<const char*, QWidget*>{"Lastnik:", edUser},
                                         {"Ime:", edName},
                                         {"Tip:", cbType}}) {
        auto* form = new QFormLayout;
        form->addRow(QString::fromUtf8(caption), field);
        filters->addLayout(form);
    }
    filters->addWidget(btRefresh);
    filters->addStretch();
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(filters);
    layout->addWidget(dbgMemObj, 1);
    layout->addStretch();
    setWidget(client);
    resize(760, 480);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btRefresh});

    for (QLineEdit* edit : {edUser, edName})
        connect(edit, &QLineEdit::returnPressed, this, &TfmMemObj::btRefreshClick);
    connect(btRefresh, &QPushButton::clicked, this, &TfmMemObj::btRefreshClick);
    createWindow();
    FormCreate();
}

// Writes to btRefresh, so it must not run before the constructor has created that button.
void TfmMemObj::setTexts()
{
    setWindowTitle(QStringLiteral("Analiza spomina (objekti)"));
    btRefresh->setText(QStringLiteral("&Osveži"));
}

void TfmMemObj::FormCreate()
{
    edUser->setText(fmMonitor.currUser);
}

void TfmMemObj::btRefreshClick()
{
    // Return in edUser or edName also leads here, and those fields are not among the session
    // controls. This check keeps a second open from starting on quMemObj while the first still
    // runs.
    if (paWait->running())
        return;
    // Covers closing, binding and starting the query. A failure of the statement itself comes
    // later, in the answer given to the callback.
    fmMonitor.prompts().reportErrors(this, [this] {
        quMemObj->close();
        quMemObj->setVariable(QStringLiteral("userVH"), analysislogic::memoryFilter(edUser->text()));
        quMemObj->setVariable(QStringLiteral("nameVH"), analysislogic::memoryFilter(edName->text()));
        quMemObj->setVariable(QStringLiteral("typeVH"), analysislogic::memoryType(cbType->currentText()));
        paWait->open(*quMemObj, [this](const oracle::RunAnswer& answer) {
            // Nothing hides the grid again, so after a later failure it stays on screen.
            if (!answer.failed())
                dbgMemObj->show();
            else if (!(answer.breakPressed && answer.broken()))
                fmMonitor.prompts().error(this, answer.error->text());
        });
    });
}
