// The performance window's SQL-area page: the shared SQL area ranked by a column, each statement's full
// text, the text report and the time of the first load.
#include "monitor/perf/perfsistem.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "monitor/perf/perflogic.h"
#include "monitor/perf/perfparts.h"
#include "monitor/shell/filedialogs.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/text/textfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace perfparts;

namespace {

// Line 16, the last, is replaced before each refresh (perflogic::sqlAreaLastLine).
const QStringList kSqlAreaSql{
    QStringLiteral("select substr(sql_text,1,50) TEXT,"),
    QStringLiteral("  to_char(executions,'99,999,999') EXEC,"),
    QStringLiteral("  round(decode(disk_reads,0,1,disk_reads)/decode(executions,0,1,executions)) r_per_exec,"),
    QStringLiteral("  to_char(disk_reads,'99,999,999,999') DISK_READS,"),
    QStringLiteral("  to_char(rows_processed,'9,999,999,999') ROWS_PROC,"),
    QStringLiteral("  to_char(buffer_gets,'99,999,999,999') BUFFER_GETS,"),
    QStringLiteral("  to_char(parse_calls,'99,999,999') PARSE_C,"),
    QStringLiteral("  to_char(loads,'99,999,999') LOADS,"),
    QStringLiteral("  sql_text SQL_TEXT_CEL,hash_value"),
    QStringLiteral(" from v$sqlarea"),
    QStringLiteral(" where (:text='CEL_TEXT' or sql_text like :text) and"),
    QStringLiteral("       instr(lower(sql_text),'v$')=0 and"),
    QStringLiteral("       executions between :exec and :execDo and"),
    QStringLiteral("       decode(executions,0,0,loads*100/executions) >= :proc and"),
    QStringLiteral("       round(decode(disk_reads,0,1,disk_reads)/decode(executions,0,1,executions)) > :RPerExec and"),
    QStringLiteral("       loads<>0 and executions<>0"),
    QStringLiteral("order by R_PER_EXEC desc")};

// The view holds a statement cut into numbered pieces of up to 64 bytes, so the rows must come in
// piece order to join up: 130 single-byte characters arrive as pieces of 64, 64 and 2.
const QStringList kSqlTextSql{QStringLiteral("select sql_text from v$sqltext where hash_value=:hash "),
                              QStringLiteral("order by piece")};
// The same pieces with their line breaks kept; V$SQLTEXT gives blanks in their place.
// perflogic::rebuildSqlText gets both readings.
const QStringList kSqlTextNlSql{QStringLiteral("select sql_text from v$sqltext_with_newlines where hash_value=:hash "),
                                QStringLiteral("order by piece")};
// An aggregate without "group by" gives one row even when the view has nothing to offer, its value
// then being null.
const QStringList kFirstLoadSql{QStringLiteral("select min(first_load_time) first  from v$sqlarea")};

// The report's columns, in its order.
const char* const kReportColumns[] = {"EXEC", "R_PER_EXEC", "DISK_READS", "ROWS_PROC", "BUFFER_GETS", "PARSE_C", "LOADS"};

// Copies the pieces of an opened text query into plain strings and closes the query. A null piece
// becomes an empty string instead of being dropped, so the list keeps one item per row in piece
// order.
QStringList piecesOf(oracle::DataSet& dataSet)
{
    QStringList pieces;
    const oracle::Field* text = dataSet.fieldByName(QStringLiteral("sql_text"));
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        pieces.append(text->isNull() ? QString() : text->asString());
    dataSet.close();
    return pieces;
}

} // namespace

// Builds the page, its datasets and its connections without querying anything. The grid and the
// text stay hidden until btSqlRefreshClick has its first answer.
QWidget* TfmPerfSistem::createSqlAreaPage()
{
    auto* page = new QWidget;
    edSqlText = lineEdit(page, QStringLiteral("edSqlText"));
    edExec = lineEdit(page, QStringLiteral("edExec"), QStringLiteral("1"));
    edExecDo = lineEdit(page, QStringLiteral("edExecDo"), QStringLiteral("99999999"));
    edLoads = lineEdit(page, QStringLiteral("edLoads"), QStringLiteral("0"));
    edRPerExec = lineEdit(page, QStringLiteral("edRPerExec"), QStringLiteral("100"));
    cbSqlAll = checkBox(page, QStringLiteral("cbSqlAll"), QStringLiteral("All"));
    cbSqlSort = new QComboBox(page);
    cbSqlSort->setObjectName(QStringLiteral("cbSqlSort"));
    cbSqlSort->addItems(perflogic::sqlAreaSortColumns());
    btSqlRefresh = button(page, QStringLiteral("btSqlRefresh"), QStringLiteral("Refresh"));
    btReport = button(page, QStringLiteral("btReport"), QStringLiteral("Report"));
    btFirstLoad = button(page, QStringLiteral("btFirstLoad"), QStringLiteral("Time of first query"));
    laFirstLoad = label(page, QStringLiteral("laFirstLoad"));
    btClipboard = button(page, QStringLiteral("btClipboard"), QStringLiteral("Vstavi v Clipboard"));

    quSQLArea = dataSet(context_.osOracle, this, QStringLiteral("quSQLArea"), kSqlAreaSql);
    // The names declared here must match the binds in kSqlAreaSql; :text occurs there twice but is
    // one variable.
    quSQLArea->declareVariable(QStringLiteral("text"), oracle::VariableType::String);
    for (const char* name : {"exec", "execDo", "proc", "RPerExec"})
        quSQLArea->declareVariable(QString::fromLatin1(name), oracle::VariableType::Integer);
    quSQLArea->setQueryAllRecords(true); // the report is written from every listed row
    quSqlText = dataSet(context_.osOracle, this, QStringLiteral("quSqlText"), kSqlTextSql);
    quSqlText->declareVariable(QStringLiteral("hash"), oracle::VariableType::Integer);
    // Every piece is read when the query opens, so piecesOf walks a complete statement.
    quSqlText->setQueryAllRecords(true);
    quSqlTextNl = dataSet(context_.osOracle, this, QStringLiteral("quSqlTextNl"), kSqlTextNlSql);
    quSqlTextNl->declareVariable(QStringLiteral("hash"), oracle::VariableType::Integer);
    quSqlTextNl->setQueryAllRecords(true);
    quFirstLoad = dataSet(context_.osOracle, this, QStringLiteral("quFirstLoad"), kFirstLoadSql);

    dbgSQLArea = grid(page, QStringLiteral("dbgSQLArea"), quSQLArea);
    // Row changes by keyboard are caught in eventFilter; those by mouse come through the clicked
    // signal connected below.
    dbgSQLArea->installEventFilter(this);
    meSQLText = new QPlainTextEdit(page);
    meSQLText->setObjectName(QStringLiteral("meSQLText"));
    meSQLText->setReadOnly(true);
    dbgSQLArea->hide();
    meSQLText->hide();

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Text:"), page), 0, 0);
    filters->addWidget(edSqlText, 0, 1, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Exec : "), page), 0, 4);
    filters->addWidget(edExec, 0, 5);
    filters->addWidget(new QLabel(QStringLiteral("-"), page), 0, 6);
    filters->addWidget(edExecDo, 0, 7);
    filters->addWidget(btSqlRefresh, 0, 8);
    filters->addWidget(new QLabel(QStringLiteral("Loads>="), page), 1, 0);
    filters->addWidget(edLoads, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("R.Per.Exec>"), page), 1, 2);
    filters->addWidget(edRPerExec, 1, 3);
    filters->addWidget(new QLabel(QStringLiteral("Sort:"), page), 1, 4);
    filters->addWidget(cbSqlSort, 1, 5);
    filters->addWidget(cbSqlAll, 1, 6);
    filters->addWidget(btReport, 1, 7);
    filters->addWidget(btClipboard, 1, 8);
    filters->addWidget(btFirstLoad, 2, 0, 1, 2);
    filters->addWidget(laFirstLoad, 2, 2, 1, 5);

    auto* split = new QSplitter(Qt::Vertical, page);
    split->addWidget(dbgSQLArea);
    split->addWidget(meSQLText);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(split, 1);

    connect(btSqlRefresh, &QPushButton::clicked, this, &TfmPerfSistem::btSqlRefreshClick);
    connect(btReport, &QPushButton::clicked, this, &TfmPerfSistem::btReportClick);
    connect(btFirstLoad, &QPushButton::clicked, this, &TfmPerfSistem::btFirstLoadClick);
    connect(btClipboard, &QPushButton::clicked, this, &TfmPerfSistem::btClipboardClick);
    connect(dbgSQLArea, &QAbstractItemView::clicked, this, [this] { whenIdle([this] { showSqlText(); }); });
    return page;
}

// Acts on the release of a key, when the grid has already handled the press and moved its current
// row, so showSqlText reads the new row. The event goes on to the base class in every case, which
// leaves the grid's own key handling as it was.
bool TfmPerfSistem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgSQLArea && event->type() == QEvent::KeyRelease) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: whenIdle([this] { showSqlText(); }); break;
        default: break;
        }
    }
    return MonitorChild::eventFilter(watched, event);
}

// Turns the filter fields into binds, rewrites the order line and opens the list in the
// background. What depends on the new rows, such as showing the first statement's text, has to
// stay in the continuation, because this method returns before the answer is there.
void TfmPerfSistem::btSqlRefreshClick()
{
    const perflogic::SqlAreaBinds binds = perflogic::sqlAreaBinds(edExec->text(), edExecDo->text(), edLoads->text(),
                                                                  edRPerExec->text(), edSqlText->text());
    // The numbers the query will run with go back into the fields, so the user sees the limits
    // that were applied.
    edExec->setText(QString::number(binds.exec));
    edExecDo->setText(QString::number(binds.execDo));
    edRPerExec->setText(QString::number(binds.rPerExec));
    // Lines are counted from zero: the 17 strings of kSqlAreaSql make this index 16, the "order
    // by" line. A line added after it would be overwritten in its place.
    quSQLArea->setSqlLine(kSqlAreaSql.size() - 1, perflogic::sqlAreaLastLine(cbSqlAll->isChecked(),
                                                                              cbSqlSort->currentText()));
    quSQLArea->setVariable(QStringLiteral("text"), binds.text);
    quSQLArea->setVariable(QStringLiteral("exec"), binds.exec);
    quSQLArea->setVariable(QStringLiteral("execDo"), binds.execDo);
    // Compared with loads per hundred executions, the limit included: 5 loads in 200 executions
    // give 2.5, which passes a limit of 2 and fails one of 3.
    quSQLArea->setVariable(QStringLiteral("proc"), binds.proc);
    // Compared with the rounded reads per execution, the limit excluded: 12050 reads in 100
    // executions give 120.5, rounded to 121, which passes a limit of 120 but not one of 121. Zero
    // reads count as one.
    quSQLArea->setVariable(QStringLiteral("RPerExec"), binds.rPerExec);
    // Taken now because the box can change before the answer arrives, and the report has to name
    // the order the list was read in.
    const QString sort = cbSqlSort->currentText();
    openThen(*quSQLArea, [this, sort] {
        sqlAreaSort_ = sort;
        sqlAreaShown_ = true;
        dbgSQLArea->show();
        meSQLText->show();
        showSqlText();
    });
}

// Gives `done` the text either at once, before this call returns, or after two chained background
// queries. Callers must therefore work with both timings and put whatever needs the text inside
// `done`.
void TfmPerfSistem::readFullSqlText(const QString& whole, qint64 hash, std::function<void(const QString&)> done)
{
    // Up to 100 characters the list's copy is taken as the whole statement and no query runs; from
    // 101 on the text is read in pieces.
    if (whole.size() <= 100) {
        done(whole);
        return;
    }
    // Both queries get the hash before the first one opens, so the two readings belong to the same
    // statement and the nested step has nothing left to set.
    quSqlText->setVariable(QStringLiteral("hash"), hash);
    quSqlTextNl->setVariable(QStringLiteral("hash"), hash);
    openThen(*quSqlText, [this, whole, done] {
        // Copied out of the dataset and carried into the next step by value, since piecesOf closes
        // the query.
        const QStringList plain = piecesOf(*quSqlText);
        openThen(*quSqlTextNl, [this, whole, done, plain] {
            const QStringList withNewlines = piecesOf(*quSqlTextNl);
            // A statement gone from the shared pool meanwhile keeps the text the list holds.
            done(withNewlines.isEmpty() ? whole : perflogic::rebuildSqlText(plain, withNewlines));
        });
    });
}

// Follows the current row of the list. The row's values are read here, before any background step,
// so a later move in the grid doesn't change which statement is being fetched.
void TfmPerfSistem::showSqlText()
{
    // Without an open list that has rows there is no current row to read fields from; the old text
    // is cleared so that it isn't taken for a listed statement.
    if (!quSQLArea->active() || quSQLArea->isEmpty()) {
        meSQLText->clear();
        return;
    }
    const QString whole = quSQLArea->fieldByName(QStringLiteral("SQL_TEXT_CEL"))->asString();
    const qint64 hash = quSQLArea->fieldByName(QStringLiteral("hash_value"))->asInteger();
    readFullSqlText(whole, hash, [this](const QString& text) { meSQLText->setPlainText(text); });
}

// Copies all listed rows into plain values first and only then starts fetching the full texts. The
// reads that follow no longer need quSQLArea or its position.
void TfmPerfSistem::btReportClick()
{
    if (!sqlAreaShown_ || !quSQLArea->active())
        return;
    QList<ReportSource> sources;
    // The walk moves the dataset's current row, which the grid shows; it is put back afterwards so
    // the user's selection stays.
    const int current = quSQLArea->recNo();
    for (quSQLArea->first(); !quSQLArea->eof(); quSQLArea->next()) {
        ReportSource source;
        // The values are stored without names, so their order is that of kReportColumns, and the
        // report relies on it.
        for (const char* column : kReportColumns)
            source.values.append(quSQLArea->fieldByName(QString::fromLatin1(column))->asString());
        source.whole = quSQLArea->fieldByName(QStringLiteral("SQL_TEXT_CEL"))->asString();
        source.hash = quSQLArea->fieldByName(QStringLiteral("hash_value"))->asInteger();
        sources.append(source);
    }
    quSQLArea->setRecNo(current);
    readReportTexts(sources, {});
}

// Fetches one text per call and calls itself from the continuation until there are as many texts
// as rows. The number of texts collected is also the index of the next row: with 3 rows, calls
// with 0, 1 and 2 texts read and the call with 3 writes. An empty list goes straight to
// writeReport.
void TfmPerfSistem::readReportTexts(const QList<ReportSource>& sources, QStringList texts)
{
    if (texts.size() == sources.size()) {
        writeReport(sources, texts);
        return;
    }
    const ReportSource& source = sources.at(texts.size());
    // The lists are captured by value because the caller's are gone when a background answer
    // arrives; `mutable` lets the lambda append to its own copy.
    readFullSqlText(source.whole, source.hash, [this, sources, texts](const QString& text) mutable {
        texts.append(text);
        readReportTexts(sources, texts);
    });
}

// Pairs rows and texts by index, so both lists must have the same length and order, which
// readReportTexts sees to.
void TfmPerfSistem::writeReport(const QList<ReportSource>& sources, const QStringList& texts)
{
    QList<perflogic::SqlAreaRow> rows;
    for (int index = 0; index < sources.size(); ++index)
        rows.append({sources[index].values, texts[index]});
    const QStringList report = perflogic::sqlAreaReport(
        {edSqlText->text(), edExec->text(), edExecDo->text(), edLoads->text(), sqlAreaSort_}, rows);
    // Shown before the file is asked for, so the report can still be read or copied when the user
    // cancels the dialog or saving fails.
    meSQLText->setPlainText(report.join(QLatin1Char('\n')));
    const QString fileName = context_.fileDialogs().saveFileName(this, context_.currDir, QStringLiteral("rep (*.rep)"),
                                                                 QStringLiteral("rep"));
    if (fileName.isEmpty())
        return;
    try {
        TextFile::save(fileName, report);
    } catch (const TextFileError& error) {
        context_.prompts().error(this, QString::fromUtf8(error.what()));
    }
}

// Reads the earliest load time still known to the shared SQL area, independent of the filters
// above the list.
void TfmPerfSistem::btFirstLoadClick()
{
    openThen(*quFirstLoad, [this] {
        // The value is copied before the dataset closes, as the label is set afterwards.
        const QString first = quFirstLoad->isEmpty() ? QString() : quFirstLoad->field(0)->asString();
        quFirstLoad->close();
        laFirstLoad->setText(QStringLiteral("FIRST LOAD TIME : ") + first);
    });
}

// Copies whatever the text box holds at the moment: a statement after a row change, the whole
// report after btReportClick.
void TfmPerfSistem::btClipboardClick()
{
    QApplication::clipboard()->setText(meSQLText->toPlainText());
}
