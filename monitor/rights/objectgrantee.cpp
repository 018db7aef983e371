#include "monitor/rights/objectgrantee.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/rights/rightslogic.h"
#include "monitor/rights/rightsparts.h"
#include "monitor/rights/stringgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace rightsparts;

namespace {

const QStringList kTitles = {QStringLiteral("GRANTEE"), QStringLiteral("OBJECT"), QStringLiteral("OWNER"),
                             QStringLiteral("PRIVILEGE"), QStringLiteral("GRANTOR")};

} // namespace

TfmObjectGrantee::TfmObjectGrantee(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Follow)
{
    setObjectName(QStringLiteral("fmObjectGrantee"));
    quObjectGrantee = new oracle::DataSet(context.osOracle, this);
    quObjectGrantee->setObjectName(QStringLiteral("quObjectGrantee"));
    quObjectGrantee->setReadOnly(true);
    quObjectGrantee->setQueryAllRecords(true); // every right is read in the background
    quObjectGrantee->setSQL({QStringLiteral("select * from dba_tab_privs"),
                             QStringLiteral("  where (:Owner like 'NULL' or owner like :Owner) and "),
                             QStringLiteral("   (:Objectname like 'NULL' or table_name like :objectName) and"),
                             QStringLiteral("   (:grName like 'NULL' or grantee like :grName) and"),
                             QStringLiteral("   (:priv like 'NULL' or privilege= :Priv)"),
                             QStringLiteral("order by owner,table_name,grantee,privilege")});
    for (const char* name : {"Owner", "Objectname", "grName", "priv"})
        quObjectGrantee->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);

    auto* client = new QWidget;
    edObject = upperEdit(client, QStringLiteral("edObject"));
    edOwner = upperEdit(client, QStringLiteral("edOwner"));
    edGrantee = new QLineEdit(client);
    edGrantee->setObjectName(QStringLiteral("edGrantee"));
    cbPriv = comboBox(client, QStringLiteral("cbPriv"), true);
    cbPriv->addItems({QStringLiteral("ALL"), QStringLiteral("INSERT"), QStringLiteral("DELETE"),
                      QStringLiteral("UPDATE"), QStringLiteral("ALTER"), QStringLiteral("EXECUTE")});
    cbPriv->setCurrentText(QStringLiteral("ALL"));
    btRefresh = button(client, QStringLiteral("btRefresh"), QStringLiteral("."));
    btRefresh->setDefault(true);
    btObjectExit = button(client, QStringLiteral("btObjectExit"), QStringLiteral("&Zapri"));
    sgGrantee = new StringGrid(client);
    sgGrantee->setObjectName(QStringLiteral("sgGrantee"));
    sgGrantee->grid()->setTitles(kTitles);
    sgGrantee->setColumnWidths({87, 111, 113, 265, 98});

    auto* filters = new QHBoxLayout;
    for (const auto& [caption, field] : {std::pair<const char*, QWidget*>{"Objekt:", edObject},
                                         {"Lastnik:", edOwner},
                                         {"Grupa:", edGrantee},
                                         {"Dovoljenje:", cbPriv}}) {
        auto* form = new QFormLayout;
        form->addRow(QString::fromUtf8(caption), field);
        filters->addLayout(form);
    }
    filters->addWidget(btRefresh);
    filters->addStretch();
    filters->addWidget(btObjectExit);
    auto* layout = new QVBoxLayout(client);
    layout->addLayout(filters);
    layout->addWidget(sgGrantee, 1);
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btRefresh});
    for (QLineEdit* edit : {edObject, edOwner, edGrantee})
        connect(edit, &QLineEdit::returnPressed, this, &TfmObjectGrantee::btRefreshClick);
    connect(btRefresh, &QPushButton::clicked, this, &TfmObjectGrantee::btRefreshClick);
    connect(btObjectExit, &QPushButton::clicked, this, &QWidget::close);
    createWindow();
}

void TfmObjectGrantee::setTexts()
{
    setWindowTitle(QStringLiteral("Pregled pravic po objektih"));
}

void TfmObjectGrantee::FormActivate()
{
    sgGrantee->grid()->clearLines();
    sgGrantee->grid()->setTitles(kTitles);
    edOwner->setText(fmMonitor.currBaseUser);
}

void TfmObjectGrantee::btRefreshClick()
{
    if (paWait->running())
        return;
    sgGrantee->grid()->clearLines();
    const QString privilege = cbPriv->currentText();
    quObjectGrantee->setVariable(QStringLiteral("Owner"), rights::likeOrNull(edOwner->text()));
    quObjectGrantee->setVariable(QStringLiteral("Objectname"), rights::likeOrNull(edObject->text()));
    quObjectGrantee->setVariable(QStringLiteral("grName"), rights::likeOrNull(edGrantee->text()));
    quObjectGrantee->setVariable(QStringLiteral("priv"), privilege.isEmpty() || privilege == QStringLiteral("ALL")
                                                             ? QStringLiteral("NULL")
                                                             : privilege);
    fmMonitor.prompts().reportErrors(this, [this] {
        paWait->open(*quObjectGrantee, [this](const oracle::RunAnswer& answer) {
            if (answer.failed()) {
                if (!(answer.breakPressed && answer.broken()))
                    fmMonitor.prompts().error(this, answer.error->text());
                return;
            }
            // Read from the rows held, without moving the record: there may be hundreds of thousands.
            const oracle::RowStore& rows = quObjectGrantee->rows();
            QList<int> columns;
            for (const char* name : {"GRANTEE", "TABLE_NAME", "OWNER", "PRIVILEGE", "GRANTOR"})
                columns.append(quObjectGrantee->fieldByName(QString::fromLatin1(name))->index());
            rights::GranteeLines lines;
            const auto text = [&rows](int row, int column) {
                return rows.isNull(row, column) ? QString() : rows.text(row, column);
            };
            for (int row = 0; row < rows.rowCount(); ++row)
                lines.add({text(row, columns[0]), text(row, columns[1]), text(row, columns[2]), text(row, columns[3]),
                           text(row, columns[4])});
            quObjectGrantee->close();
            sgGrantee->grid()->setLines(lines.lines());
        });
    });
    sgGrantee->setFocus();
}
