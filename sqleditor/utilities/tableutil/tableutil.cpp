/*
 * Lists an owner's tables with their row counts on one tab and their last updates on the other,
 * and adds totals from a separate block. Each statement goes through paWait, which hands its
 * answer to a lambda that writes the results. The table list is read whole through quTmp, then
 * countTable counts one table at a time through quTmp1, starting the next from the answer to the
 * last. Both tabs use quTmp, so its SQL and variables are set anew for each run, and the refresh
 * and totals buttons start nothing while paWait is running.
 */
#include "sqleditor/utilities/tableutil/tableutil.h"

#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "sqleditor/utilities/tableutil/tableutilsql.h"

#include <QCloseEvent>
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
    // textEdited fires for typing but not for setText, so the call inside does not trigger itself;
    // text set by code must be in capitals already, as the constructor does for edOwner.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        // setText moves the cursor to the end, so its place is kept to let the user type in the
        // middle of the text.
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
    quTmp->setQueryAllRecords(true); // read whole on the worker: its rows are walked without a fetch
    quTmp1 = new oracle::DataSet(fmMain.osOracle, this);
    quTmp1->setReadOnly(true);
    quVseh = new oracle::Query(fmMain.osOracle, this);
    // The block and its variables stay the same for the window's life, so btVsehClick only has to
    // execute it and read the three values.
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

    // Takes a pointer to a member so that each button's handler runs inside reportErrors; a
    // handler must return void and take no arguments.
    const auto on = [this](QPushButton* button, void (TfmtableUtil::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btRefresh, &TfmtableUtil::btRefreshClick);
    on(btVseh, &TfmtableUtil::btVsehClick);
    on(btExit, &TfmtableUtil::btExitClick);
    paWait = new WindowWait(this);
    paWait->setSessionControls({btRefresh, btVseh});
    createWindow();
}

// The tab numbers follow the order of the addTab calls in the constructor. errNumber is only
// stored here, for refreshCounts to show in the current language.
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
    paWait->setTexts(text("Running %1 s", "Izvajanje %1 s"), text("Break", "Prekini"));
}

void TfmtableUtil::closeEvent(QCloseEvent* event)
{
    // The window only hides: what it no longer shows is not waited for.
    paWait->breakRun();
    EditorWindow<QWidget>::closeEvent(event);
}

void TfmtableUtil::btRefreshClick()
{
    // A run in progress is left alone, because a second one would change the SQL and rows of data
    // sets still in use.
    if (paWait->running())
        return;
    if (pcTabUtil->currentWidget() == tabLastUpdates)
        refreshLastUpdates();
    else
        refreshCounts();
}

void TfmtableUtil::refreshCounts()
{
    bool isNumber = false;
    // Empty text, "12a" or a number beyond 64 bits fails the conversion; the check comes before
    // the clear, so old results stay on a wrong entry.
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
    // Clears what the previous run declared: tabela is declared only with a prefix and would
    // otherwise linger into a run without one.
    quTmp->deleteVariables();
    quTmp->declareVariable(QStringLiteral("owner"), oracle::VariableType::String);
    quTmp->setVariable(QStringLiteral("owner"), owner);
    if (withPrefix) {
        quTmp->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
        // A typed "EMP" is bound as "EMP%", so the field gives the start of the name; left empty,
        // it selects the statement without a prefix.
        quTmp->setVariable(QStringLiteral("tabela"), edTable->text().toUpper() + QLatin1Char('%'));
    }
    // owner and least are copied into the lambda, so changes in the edit fields during the run do
    // not affect it.
    paWait->open(*quTmp, [this, owner, least](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quTmp->close();
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        QStringList tables;
        // The names are copied out so quTmp can be closed before the counts begin; an empty list
        // ends in countTable at once.
        for (quTmp->first(); !quTmp->eof(); quTmp->next())
            tables.append(quTmp->fields().at(0)->asString());
        quTmp->close();
        countTable(owner, tables, 0, least);
    });
}

// Counts the table at `index`, then the next one on the answer; a table that cannot be counted is listed
// with its error, a break or a lost connection ends the counting.
void TfmtableUtil::countTable(const QString& owner, const QStringList& tables, qsizetype index, qint64 least)
{
    if (index >= tables.size())
        return;
    // The outer lambda borrows the arguments, but the inner one copies them, since the answer can
    // arrive after this call has returned.
    fmMain.prompts().reportErrors(this, [&] {
        quTmp1->setSQL(tableutil::countSql(owner, tables.at(index)));
        paWait->open(*quTmp1, [this, owner, tables, index, least](const oracle::RunAnswer& answer) {
            const QString& table = tables.at(index);
            if (answer.failed()) {
                quTmp1->close();
                if (answer.broken())
                    return;
                // After a lost connection each further count would fail as well, so the chain
                // stops here with one message, not a line per table.
                if (answer.error->isConnectionLost()) {
                    fmMain.prompts().error(this, answer.error->text());
                    return;
                }
                meReccounts->appendPlainText(tableutil::failureLine(table, answer.error->text()));
            } else {
                const qint64 count = quTmp1->fields().at(0)->asInteger();
                quTmp1->close();
                // The limit is inclusive: with 100 entered, a table of 100 rows is listed and one
                // of 99 is not. With 0, empty tables appear too.
                if (count >= least)
                    meReccounts->appendPlainText(tableutil::countLine(table, count));
            }
            // Reached after a count or an ordinary failure, with quTmp1 closed in both cases,
            // ready for the next statement.
            countTable(owner, tables, index + 1, least);
        });
    });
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
    paWait->open(*quTmp, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quTmp->close();
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        for (quTmp->first(); !quTmp->eof(); quTmp->next())
            meLastUpdates->appendPlainText(quTmp->fields().at(0)->asString() + QStringLiteral("\t\t\t")
                                           + quTmp->fields().at(1)->asString());
        quTmp->close();
    });
}

void TfmtableUtil::btVsehClick()
{
    if (paWait->running())
        return;
    // Ignores the owner, table and limit fields, and adds its lines below any counts already
    // shown, since meReccounts is not cleared.
    paWait->execute(*quVseh, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            if (!answer.broken())
                fmMain.prompts().error(this, answer.error->text());
            return;
        }
        meReccounts->appendPlainText(QStringLiteral("Tabel   : ") + quVseh->getVariable(QStringLiteral("RETTABEL")).toString());
        meReccounts->appendPlainText(QStringLiteral("Zapisov : ") + quVseh->getVariable(QStringLiteral("RETVSEH")).toString());
        // Trimmed so that blanks alone add no empty line; any text left is shown below the totals.
        const QString failures = quVseh->getVariable(QStringLiteral("RETNAPAKE")).toString().trimmed();
        if (!failures.isEmpty())
            meReccounts->appendPlainText(failures);
    });
}
