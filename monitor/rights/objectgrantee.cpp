#include "monitor/rights/objectgrantee.h"

#include "common/prompts.h"
#include "monitor/rights/rightslogic.h"
#include "monitor/rights/rightsparts.h"
#include "monitor/rights/stringgrid.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"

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
    quObjectGrantee = new oracle::Query(context.osOracle, this);
    quObjectGrantee->setObjectName(QStringLiteral("quObjectGrantee"));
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
    sgGrantee->grid()->clearLines();
    fmMonitor.prompts().reportErrors(this, [this] {
        const QString privilege = cbPriv->currentText();
        quObjectGrantee->close();
        quObjectGrantee->setVariable(QStringLiteral("Owner"), rights::likeOrNull(edOwner->text()));
        quObjectGrantee->setVariable(QStringLiteral("Objectname"), rights::likeOrNull(edObject->text()));
        quObjectGrantee->setVariable(QStringLiteral("grName"), rights::likeOrNull(edGrantee->text()));
        quObjectGrantee->setVariable(QStringLiteral("priv"), privilege.isEmpty() || privilege == QStringLiteral("ALL")
                                                                 ? QStringLiteral("NULL")
                                                                 : privilege);
        quObjectGrantee->execute();
        const oracle::Field* grantee = quObjectGrantee->fieldByName(QStringLiteral("GRANTEE"));
        const oracle::Field* object = quObjectGrantee->fieldByName(QStringLiteral("TABLE_NAME"));
        const oracle::Field* owner = quObjectGrantee->fieldByName(QStringLiteral("OWNER"));
        const oracle::Field* granted = quObjectGrantee->fieldByName(QStringLiteral("PRIVILEGE"));
        const oracle::Field* grantor = quObjectGrantee->fieldByName(QStringLiteral("GRANTOR"));
        rights::GranteeLines lines;
        for (; !quObjectGrantee->eof(); quObjectGrantee->next())
            lines.add({grantee->asString(), object->asString(), owner->asString(), granted->asString(),
                       grantor->asString()});
        quObjectGrantee->close();
        sgGrantee->grid()->setLines(lines.lines());
    });
    sgGrantee->setFocus();
}
