#include "sqleditor/utilities/tableutil/tableutil.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "sqleditor/utilities/tableutil/tableutilsql.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLineEdit* upperEdit(QWidget* parent, const char* name)
{
    auto* edit = named(new QLineEdit(parent), name);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    return edit;
}

} // namespace

TfmtableUtil::TfmtableUtil(TfmMain& context, QWidget* parent) : EditorWindow<QWidget>(context, WindowClose::Hide, parent)
{
    setObjectName(QStringLiteral("fmtableUtil"));
    setWindowFlag(Qt::Window);
    resize(640, 520);
    quTmp = new oracle::DataSet(fmMain.osOracle, this);
    quTmp->setReadOnly(true);
    quTmp1 = new oracle::DataSet(fmMain.osOracle, this);
    quTmp1->setReadOnly(true);
    quVseh = new oracle::Query(fmMain.osOracle, this);
    quVseh->setSQL(tableutil::totalsBlock());
    quVseh->declareVariable(QStringLiteral("RETVSEH"), oracle::VariableType::Integer);
    quVseh->declareVariable(QStringLiteral("RETTABEL"), oracle::VariableType::Integer);
    quVseh->declareVariable(QStringLiteral("RETNAPAKE"), oracle::VariableType::String);

    auto* layout = new QVBoxLayout(this);
    pcTabUtil = named(new QTabWidget(this), "pcTabUtil");
    tabReccounts = named(new QWidget(pcTabUtil), "tabReccounts");
    auto* counts = new QVBoxLayout(tabReccounts);
    meReccounts = named(new QPlainTextEdit(tabReccounts), "meReccounts");
    meReccounts->setReadOnly(true);
    meReccounts->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    counts->addWidget(meReccounts, 1);
    auto* countsBottom = new QHBoxLayout;
    laRecc = named(new QLabel(tabReccounts), "laRecc");
    edRecc = named(new QLineEdit(QStringLiteral("0"), tabReccounts), "edRecc");
    btVseh = named(new QPushButton(QStringLiteral("Vseh vrstic"), tabReccounts), "btVseh");
    countsBottom->addWidget(laRecc);
    countsBottom->addWidget(edRecc);
    countsBottom->addStretch(1);
    countsBottom->addWidget(btVseh);
    counts->addLayout(countsBottom);
    tabLastUpdates = named(new QWidget(pcTabUtil), "tabLastUpdates");
    auto* updates = new QVBoxLayout(tabLastUpdates);
    meLastUpdates = named(new QPlainTextEdit(tabLastUpdates), "meLastUpdates");
    meLastUpdates->setReadOnly(true);
    meLastUpdates->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    updates->addWidget(meLastUpdates);
    pcTabUtil->addTab(tabReccounts, QString());
    pcTabUtil->addTab(tabLastUpdates, QString());
    layout->addWidget(pcTabUtil, 1);

    auto* paBottom = named(new QWidget(this), "paBottom");
    auto* bottom = new QHBoxLayout(paBottom);
    laOwner = named(new QLabel(paBottom), "laOwner");
    edOwner = upperEdit(paBottom, "edOwner");
    edOwner->setText(fmMain.currOwner.toUpper());
    laTable = named(new QLabel(paBottom), "laTable");
    edTable = upperEdit(paBottom, "edTable");
    btRefresh = named(new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QString(), paBottom), "btRefresh");
    btRefresh->setDefault(true);
    btExit = named(new QPushButton(paBottom), "btExit");
    for (QWidget* widget : std::initializer_list<QWidget*>{laOwner, edOwner, laTable, edTable, btRefresh, btExit})
        bottom->addWidget(widget);
    layout->addWidget(paBottom);

    const auto on = [this](QPushButton* button, void (TfmtableUtil::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmtableUtil::btRefreshClick);
    on(btVseh, &TfmtableUtil::btVsehClick);
    on(btExit, &TfmtableUtil::btExitClick);
    createWindow();
}

void TfmtableUtil::setTexts()
{
    setWindowTitle(text("Tables-Utilities", "Tabele- pomožni programi"));
    pcTabUtil->setTabText(0, text("Reccounts", "Št.Zapisov"));
    pcTabUtil->setTabText(1, text("Last Updates", "Zadnja ažuriranja"));
    laOwner->setText(text("Owner: ", "Lastnik:"));
    laTable->setText(text("Table:", "Tabela:"));
    laRecc->setText(text("Records >= :", "Zapisov >:"));
    btExit->setText(text("Exit", "Konec"));
    errNumber = text("Number is incorrect", "Številka je napačna");
}

void TfmtableUtil::btRefreshClick()
{
    if (pcTabUtil->currentWidget() == tabLastUpdates)
        refreshLastUpdates();
    else
        refreshCounts();
}

void TfmtableUtil::refreshCounts()
{
    bool isNumber = false;
    const qint64 least = edRecc->text().trimmed().toLongLong(&isNumber);
    if (!isNumber) {
        fmMain.prompts().information(this, errNumber);
        edRecc->setFocus();
        return;
    }
    meReccounts->clear();
    const QString owner = edOwner->text().toUpper();
    const bool withPrefix = !edTable->text().isEmpty();
    quTmp->setSQL(tableutil::tablesSql(withPrefix));
    quTmp->deleteVariables();
    quTmp->declareVariable(QStringLiteral("owner"), oracle::VariableType::String);
    quTmp->setVariable(QStringLiteral("owner"), owner);
    if (withPrefix) {
        quTmp->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
        quTmp->setVariable(QStringLiteral("tabela"), edTable->text().toUpper() + QLatin1Char('%'));
    }
    quTmp->open();
    quTmp->fetchAll();
    for (quTmp->first(); !quTmp->eof(); quTmp->next()) {
        const QString table = quTmp->fields().at(0)->asString();
        try {
            quTmp1->setSQL(tableutil::countSql(owner, table));
            quTmp1->open();
            const qint64 count = quTmp1->fields().at(0)->asInteger();
            if (count >= least)
                meReccounts->appendPlainText(tableutil::countLine(table, count));
        } catch (const oracle::OracleError& error) {
            if (error.isConnectionLost())
                throw;
            meReccounts->appendPlainText(tableutil::failureLine(table, error.text()));
        }
        quTmp1->close();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    quTmp->close();
}

void TfmtableUtil::refreshLastUpdates()
{
    meLastUpdates->clear();
    const bool withPrefix = !edTable->text().isEmpty();
    quTmp->setSQL(tableutil::lastUpdatesSql(withPrefix));
    quTmp->deleteVariables();
    quTmp->declareVariable(QStringLiteral("owner"), oracle::VariableType::String);
    quTmp->setVariable(QStringLiteral("owner"), edOwner->text().toUpper());
    if (withPrefix) {
        quTmp->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
        quTmp->setVariable(QStringLiteral("tabela"), edTable->text().toUpper() + QLatin1Char('%'));
    }
    quTmp->open();
    for (; !quTmp->eof(); quTmp->next())
        meLastUpdates->appendPlainText(quTmp->fields().at(0)->asString() + QStringLiteral("\t\t\t")
                                       + quTmp->fields().at(1)->asString());
    quTmp->close();
}

void TfmtableUtil::btVsehClick()
{
    quVseh->execute();
    meReccounts->appendPlainText(QStringLiteral("Tabel   : ") + quVseh->getVariable(QStringLiteral("RETTABEL")).toString());
    meReccounts->appendPlainText(QStringLiteral("Zapisov : ") + quVseh->getVariable(QStringLiteral("RETVSEH")).toString());
    const QString failures = quVseh->getVariable(QStringLiteral("RETNAPAKE")).toString().trimmed();
    if (!failures.isEmpty())
        meReccounts->appendPlainText(failures);
}
