// The performance window's memory pages: the objects that occupy many buffers, and the sessions' PGA.
#include "monitor/perf/perfsistem.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "monitor/perf/perflogic.h"
#include "monitor/perf/perfparts.h"
#include "monitor/shell/monitorwindow.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace perfparts;

namespace {

// Counts the cached buffers of each object of :OWNER. The having clause compares the count with
// the db_block_buffers parameter times :faktor, while percent divides by :vseh, which
// btBlockRefreshClick binds separately. With 20000 buffers and a faktor of 0.05, an object needs
// more than 1000 buffers to be listed, and one with 1500 shows 7.5 percent. If the parameter has
// no row, the subquery is null and nothing is listed.
const QStringList kBlockSql{
    QStringLiteral("select o.owner, o.object_type, substr(o.object_name,1,60) object, count(b.objd)  used_buffers,"),
    QStringLiteral(" round(decode(count(b.objd)  ,0,0,count(b.objd)  *100/:vseh),2)  percent"),
    QStringLiteral("from v$bh b, dba_objects o where "),
    QStringLiteral("  o.owner=:OWNER and b.objd = o.object_id group by o.owner, o.object_type, o.object_name"),
    QStringLiteral("    having count (b.objd) > (select to_number(value*:faktor) from v$parameter "),
    QStringLiteral("                where name = 'db_block_buffers') "),
    QStringLiteral("order by  used_buffers desc")};

// The statistic of a session's PGA memory is found by its name: its number differs between versions.
const QString kPgaStatistic =
    QStringLiteral("statistic#=(select statistic# from v$statname where name='session pga memory')");

// The shown value is text formatted by to_char, so the order uses stat.value, the number itself;
// sorting the text would not follow the size. Sessions whose value is 0 are left out.
const QStringList kPGASql{QStringLiteral("select substr(sess.username,1,20) username,"),
                          QStringLiteral("  to_char(stat.value,'") + perflogic::kBytesMask + QStringLiteral("') value,"),
                          QStringLiteral("substr(sess.osuser,1,20) osUser,sess.logon_time,"),
                          QStringLiteral("substr(sess.program,1,20) program,sess.machine,sess.schemaname"),
                          QStringLiteral(" from v$sesstat stat,v$session sess"),
                          QStringLiteral("where stat.") + kPgaStatistic +
                              QStringLiteral(" and sess.sid=stat.sid  and stat.value>0 "),
                          QStringLiteral("order by stat.value desc")};

// An aggregate without group by, so it answers with one row even when no session matches: the
// count is then 0 and the sum null. In the where clause value is the numeric column, not the
// formatted alias. The megabytes are decimal: 10 means more than 10000000 bytes, and 0 takes in
// each session with any PGA.
const QStringList kPGASumSql{
    QStringLiteral("select to_char(sum(value),'") + perflogic::kBytesMask +
        QStringLiteral("') value,count(*) vseh  from v$sesstat"),
    QStringLiteral(" where ") + kPgaStatistic + QStringLiteral(" and value>:nadMB*1000000 ")};

// Reads the whole view; readPgaStat picks the rows it needs by their names.
const QString kPGAStatSql = QStringLiteral("SELECT name,to_char(value,'") + perflogic::kBytesMask +
                            QStringLiteral("') value  FROM V$PGASTAT");

} // namespace

// Builds the page without running a statement. quParameter gets no SQL here, because
// btBlockRefreshClick gives it a new text for each parameter it reads.
QWidget* TfmPerfSistem::createBlockPage()
{
    auto* page = new QWidget;
    edOwner = upperEdit(page, QStringLiteral("edOwner"));
    edFaktor = lineEdit(page, QStringLiteral("edFaktor"), QStringLiteral("0,05"));
    edBlockBuffers = lineEdit(page, QStringLiteral("edBlockBuffers"));
    edBlockBuffers->setReadOnly(true);
    edBlockSize = lineEdit(page, QStringLiteral("edBlockSize"));
    edBlockSize->setReadOnly(true);
    btBlockRefresh = button(page, QStringLiteral("btBlockRefresh"), QStringLiteral("&Refresh"));
    quBlock = dataSet(context_.osOracle, this, QStringLiteral("quBlock"), kBlockSql);
    quBlock->declareVariable(QStringLiteral("OWNER"), oracle::VariableType::String);
    // Float, because the factor is normally a fraction such as 0,05; an integer bind could not
    // carry it.
    quBlock->declareVariable(QStringLiteral("faktor"), oracle::VariableType::Float);
    quBlock->declareVariable(QStringLiteral("vseh"), oracle::VariableType::Integer);
    quParameter = new oracle::Query(context_.osOracle, this);
    quParameter->setObjectName(QStringLiteral("quParameter"));
    dbgBlock = grid(page, QStringLiteral("dbgBlock"), quBlock);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Owner: "), page));
    top->addWidget(edOwner);
    top->addWidget(new QLabel(QStringLiteral("Faktor:"), page));
    top->addWidget(edFaktor);
    top->addWidget(new QLabel(QStringLiteral("DB_BLOCK_BUFFERS:"), page));
    top->addWidget(edBlockBuffers);
    top->addWidget(new QLabel(QStringLiteral("DB_BLOCK_SIZE:"), page));
    top->addWidget(edBlockSize);
    top->addWidget(btBlockRefresh);
    top->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(dbgBlock, 1);
    connect(btBlockRefresh, &QPushButton::clicked, this, &TfmPerfSistem::btBlockRefreshClick);
    return page;
}

// Runs three statements in a chain: two parameter reads through the one quParameter, then the
// list. Each starts from the callback of the one before, since run() refuses a statement while
// another is running. A failure ends the chain, and the later steps are not reached.
void TfmPerfSistem::btBlockRefreshClick()
{
    const std::optional<double> faktor = perflogic::decimalNumber(edFaktor->text());
    // Checked before the first read, so a mistyped factor costs no round trip and changes nothing
    // on the page.
    if (!faktor) {
        context_.prompts().error(this, perflogic::notANumber(QStringLiteral("Faktor:"), edFaktor->text()));
        return;
    }
    const double factor = *faktor;
    // The name is placed in the SQL text itself, not bound; both calls below pass a literal. The
    // callback may run after this method has returned, so it holds its own copy of then.
    const auto readParameter = [this](const QString& name, std::function<void(qint64)> then) {
        quParameter->setSQL(QStringLiteral("select value from v$parameter where name = '") + name +
                            QStringLiteral("'"));
        executeThen(*quParameter, [this, then] {
            // A missing row gives an empty string, and toLongLong turns that, or text that is not
            // a number, into 0.
            const QString value = quParameter->eof() ? QString() : quParameter->field(0)->asString();
            // Closed before then() runs, because the next step puts a new SQL text into this same
            // query.
            quParameter->close();
            then(value.trimmed().toLongLong());
        });
    };
    // readParameter is captured by copy: it is a local of this method, and the callback needs it
    // after the method has ended.
    readParameter(QStringLiteral("db_block_buffers"), [this, readParameter, factor](qint64 buffers) {
        // kBlockSql divides by this number as :vseh, so a 0 is replaced by 100 to keep the
        // division valid. The same number is shown in edBlockBuffers.
        nDBBlockBuffers = buffers == 0 ? 100 : buffers;
        readParameter(QStringLiteral("db_block_size"), [this, factor](qint64 size) {
            nDBBlockSize = size;
            edBlockBuffers->setText(QString::number(nDBBlockBuffers));
            edBlockSize->setText(QString::number(nDBBlockSize));
            // The owner is read only now, after both parameters have arrived, whereas the factor
            // was taken when the refresh began.
            quBlock->setVariable(QStringLiteral("OWNER"), edOwner->text());
            quBlock->setVariable(QStringLiteral("faktor"), factor);
            quBlock->setVariable(QStringLiteral("vseh"), nDBBlockBuffers);
            openThen(*quBlock);
        });
    });
}

// Builds the page and its three queries without running them. The SQL of quPGASum is set once, and
// its two uses in btPGARefreshClick differ only in the value of nadMB.
QWidget* TfmPerfSistem::createPGAPage()
{
    auto* page = new QWidget;
    edNad = lineEdit(page, QStringLiteral("edNad"), QStringLiteral("10"));
    btPGARefresh = button(page, QStringLiteral("btPGARefresh"), QStringLiteral("&Osveži"));
    laPGAMemory = label(page, QStringLiteral("laPGAMemory"));
    laPrijavljenih = label(page, QStringLiteral("laPrijavljenih"));
    laNad = label(page, QStringLiteral("laNad"));
    paPGAStat = new QWidget(page);
    paPGAStat->setObjectName(QStringLiteral("paPGAStat"));
    laAggregate = label(paPGAStat, QStringLiteral("laAggregate"));
    laAuto = label(paPGAStat, QStringLiteral("laAuto"));
    laMax = label(paPGAStat, QStringLiteral("laMax"));
    auto* statForm = new QFormLayout(paPGAStat);
    statForm->addRow(QStringLiteral("PGA aggregate:"), laAggregate);
    statForm->addRow(QStringLiteral("PGA Auto:"), laAuto);
    statForm->addRow(QStringLiteral("PGA max:"), laMax);
    // Hidden until readPgaStat has had an answer from the server.
    paPGAStat->hide();
    quPGA = dataSet(context_.osOracle, this, QStringLiteral("quPGA"), kPGASql);
    quPGASum = new oracle::Query(context_.osOracle, this);
    quPGASum->setObjectName(QStringLiteral("quPGASum"));
    quPGASum->setSQL(kPGASumSql);
    quPGASum->declareVariable(QStringLiteral("nadMB"), oracle::VariableType::Integer);
    quPGAStat = new oracle::Query(context_.osOracle, this);
    quPGAStat->setObjectName(QStringLiteral("quPGAStat"));
    quPGAStat->setSQL(kPGAStatSql);
    dbgPGA = grid(page, QStringLiteral("dbgPGA"), quPGA);

    auto* totals = new QFormLayout;
    totals->addRow(QStringLiteral("PGA memory:"), laPGAMemory);
    totals->addRow(QStringLiteral("Prijavljenih:"), laPrijavljenih);
    auto* above = new QHBoxLayout;
    above->addWidget(edNad);
    above->addWidget(laNad, 1);
    totals->addRow(QStringLiteral("Nad :"), above);
    auto* top = new QHBoxLayout;
    top->addLayout(totals);
    top->addWidget(paPGAStat);
    top->addStretch();
    top->addWidget(btPGARefresh, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(dbgPGA, 1);
    connect(btPGARefresh, &QPushButton::clicked, this, &TfmPerfSistem::btPGARefreshClick);
    return page;
}

// Refreshes the page in four steps, each started by the success of the one before: the session
// list, the sum over the entered limit, the sum over all, and the PGA statistics. If a step fails,
// the labels of the later ones keep their old contents.
void TfmPerfSistem::btPGARefreshClick()
{
    const std::optional<qint64> nad = numberIn(edNad, QStringLiteral("Nad :"), 0);
    if (!nad)
        return;
    const qint64 above = *nad;
    // One sum: the sessions over `nadMB` megabytes and their bytes.
    const auto sum = [this](qint64 nadMB, QLabel* sumLabel, QLabel* countLabel, std::function<void()> then) {
        // Both sums share quPGASum, so the second may bind its value only after the first has been
        // read and closed.
        quPGASum->setVariable(QStringLiteral("nadMB"), nadMB);
        executeThen(*quPGASum, [this, sumLabel, countLabel, then] {
            const QString value = quPGASum->eof() ? QString() : quPGASum->fieldByName(QStringLiteral("value"))->asString();
            const QString count = quPGASum->eof() ? QString() : quPGASum->fieldByName(QStringLiteral("vseh"))->asString();
            quPGASum->close();
            // Without a countLabel both numbers go into sumLabel as one sentence, such as "3
            // sessions, ..."; with one, each number has its own label.
            if (countLabel) {
                sumLabel->setText(value.trimmed());
                countLabel->setText(count);
            } else {
                sumLabel->setText(QStringLiteral("%1 sessions, %2 bytes").arg(count, value.trimmed()));
            }
            then();
        });
    };
    openThen(*quPGA, [this, sum, above] {
        sum(above, laNad, nullptr, [this, sum] {
            // A limit of 0 turns the same query into the total of all sessions with PGA memory,
            // and its count fills laPrijavljenih.
            sum(0, laPGAMemory, laPrijavljenih, [this] { readPgaStat(); });
        });
    });
}

// Fills the three labels from the rows with matching names, in whatever order they come. Its own
// failure handler replaces the message run() would show, so any failure, a break by the user
// included, ends quietly with the panel hidden.
void TfmPerfSistem::readPgaStat()
{
    // Servers without V$PGASTAT leave its panel hidden, without a message.
    executeThen(*quPGAStat, [this] {
        // These start empty, so a name the server does not return clears its label instead of
        // leaving the value of the previous refresh.
        QString aggregate, automatic, maximum;
        while (!quPGAStat->eof()) {
            const QString name = quPGAStat->fieldByName(QStringLiteral("name"))->asString();
            const QString value = quPGAStat->fieldByName(QStringLiteral("value"))->asString().trimmed();
            if (name == QStringLiteral("aggregate PGA target parameter"))
                aggregate = value;
            else if (name == QStringLiteral("aggregate PGA auto target"))
                automatic = value;
            else if (name == QStringLiteral("maximum PGA allocated"))
                maximum = value;
            quPGAStat->next();
        }
        quPGAStat->close();
        laAggregate->setText(aggregate);
        laAuto->setText(automatic);
        laMax->setText(maximum);
        paPGAStat->show();
    }, [this](const oracle::RunAnswer&) {
        // The panel may be visible from an earlier success, so it has to be hidden again here.
        quPGAStat->close();
        paPGAStat->hide();
    });
}
