#include "monitor/storage/freespace.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/storage/freespacelogic.h"
#include "monitor/storage/storageparts.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/widgets/datasetmodel.h"
#include "platform/widgets/datasource.h"
#include "platform/widgets/lastrecordfetch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace storageparts;

namespace {

// The list's owner and segment name are cut for the grid; the details look a segment up by its full names.
const QString kFullOwner = QStringLiteral("FULL_OWNER");
const QString kFullName = QStringLiteral("FULL_SEGMENT_NAME");
constexpr int kCtrlEndReadBuffer = 10000;

TThemedDBGrid* grid(QWidget* owner, const QString& name, widgets::DataSource* source)
{
    auto* g = new TThemedDBGrid(owner);
    g->setObjectName(name);
    g->setOptions(TThemedDBGrid::Titles | TThemedDBGrid::Indicator | TThemedDBGrid::RowSelect);
    g->setDataSource(source);
    return g;
}

} // namespace

TfmFreeSpace::TfmFreeSpace(TfmMonitor& context) : MonitorChild(context, DebugSwitch::Ignore)
{
    setObjectName(QStringLiteral("fmFreeSpace"));
    quFree = dataSet(this, QStringLiteral("quFree"),
                     {QStringLiteral("  select a.tablespace_name  tablespace,to_char(f.freeSpace,'999,999,999,999,999') "
                                     "freeSpace "),
                      QStringLiteral("    from dba_tablespaces a,"),
                      QStringLiteral("     (select tablespace_name,sum(bytes) freeSpace  from dba_free_space"),
                      QStringLiteral("      group by tablespace_name) f"), QString(),
                      QStringLiteral("  where a.tablespace_name=f.tablespace_name(+)")});
    quSegm = dataSet(this, QStringLiteral("quSegm"),
                     {QStringLiteral("select substr(owner,1,15) owner ,substr(segment_name,1,30) segment_name,"),
                      QStringLiteral("to_char(bytes,'9,999,999,999,999')  bytes,blocks,extents,"),
                      QStringLiteral("  next_extent ,initial_extent,segment_type ,owner full_owner,segment_name "
                                     "full_segment_name "),
                      QStringLiteral("from dba_segments"),
                      QStringLiteral("where tablespace_name=:tsName and  (:tip ='ALL'   or segment_type=:tip) and   "
                                     "owner like :lastnik"),
                      freespace::segmentOrder(true)});
    for (const char* name : {"tsName", "tip", "lastnik"})
        quSegm->declareVariable(QString::fromLatin1(name), oracle::VariableType::String);
    quLobIme = dataSet(this, QStringLiteral("quLobIme"),
                       {QStringLiteral("SELECT owner, table_name, column_name "), QStringLiteral("  FROM dba_lobs "),
                        QStringLiteral(" WHERE segment_name = :lobIme"), QStringLiteral("   AND owner = :lastnik")});
    quLobIme->declareVariable(QStringLiteral("lobIme"), oracle::VariableType::String);
    quLobIme->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quIdxCol = dataSet(this, QStringLiteral("quIdxCol"),
                       {QStringLiteral("select table_name,column_name from ALL_IND_COLUMNS"),
                        QStringLiteral("where index_owner=:lastnik and index_name=:indeks"),
                        QStringLiteral("order by column_position")});
    quIdxCol->declareVariable(QStringLiteral("lastnik"), oracle::VariableType::String);
    quIdxCol->declareVariable(QStringLiteral("indeks"), oracle::VariableType::String);
    quIdxCol->setQueryAllRecords(true); // an index has few columns: all of them are fetched in the background
    dsFree = new widgets::DataSource(quFree, this);

    auto* client = new QWidget;
    DBGrid1 = grid(client, QStringLiteral("DBGrid1"), dsFree);
    auto* right = new QWidget;
    cbTip = comboBox(right, QStringLiteral("cbTip"));
    cbTip->setEditable(true);
    cbTip->setInsertPolicy(QComboBox::NoInsert);
    cbTip->addItems({QStringLiteral("ALL"), QStringLiteral("CACHE"), QStringLiteral("CLUSTER"), QStringLiteral("INDEX"),
                     QStringLiteral("LOBINDEX"), QStringLiteral("LOBSEGMENT"), QStringLiteral("ROLLBACK"),
                     QStringLiteral("TABLE"), QStringLiteral("TEMPORARY")});
    cbTip->setCurrentText(QStringLiteral("ALL"));
    rbSize = radio(right, QStringLiteral("rbSize"), QStringLiteral("Dolžini"));
    rbName = radio(right, QStringLiteral("rbName"), QStringLiteral("Imenu"));
    group(this, rbSize, rbName, true);
    cbSegmenti = checkBox(right, QStringLiteral("cbSegmenti"), QStringLiteral("Segmenti"));
    cbSegmenti->setChecked(true);
    edLastnik = upperEdit(right, QStringLiteral("edLastnik"));
    btRefresh = button(right, QStringLiteral("btRefresh"), QStringLiteral("Osveži"));
    btRefresh->setToolTip(QStringLiteral("Refresh"));
    btRefresh->setDefault(true);
    Button1 = button(right, QStringLiteral("Button1"), QStringLiteral("&Zapri"));
    dbgSegments = grid(right, QStringLiteral("dbgSegments"), new widgets::DataSource(quSegm, this));
    dbgSegments->setToolTip(QStringLiteral("Klik- podrobnejše nformacije za INDEX in SYS_LOB"));
    dbgSegments->dataModel()->setReadOnly(true);
    dbgSegments->dataModel()->setFieldVisible(kFullOwner, false);
    dbgSegments->dataModel()->setFieldVisible(kFullName, false);
    dbgSegments->installEventFilter(this);

    auto* filters = new QHBoxLayout;
    auto* tip = new QFormLayout;
    tip->addRow(QStringLiteral("Tip:"), cbTip);
    filters->addLayout(tip);
    filters->addWidget(new QLabel(QStringLiteral("Uredi po:")));
    filters->addWidget(rbSize);
    filters->addWidget(rbName);
    filters->addWidget(cbSegmenti);
    auto* owner = new QFormLayout;
    owner->addRow(QStringLiteral("Lastnik:"), edLastnik);
    filters->addLayout(owner);
    filters->addWidget(btRefresh);
    filters->addStretch();
    filters->addWidget(Button1);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(filters);
    rightLayout->addWidget(dbgSegments, 1);
    auto* splitter = new QSplitter(client);
    splitter->addWidget(DBGrid1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(client);
    layout->addWidget(splitter);
    setWidget(client);
    paWait = new WindowWait(client);
    paWait->setTexts(QStringLiteral("Poizvedba teče ... %1 s (Esc prekine)"), QStringLiteral("Prekini"));
    paWait->setSessionControls({btRefresh});
    fetchToLast = new widgets::LastRecordFetch(this);
    connect(fetchToLast, &widgets::LastRecordFetch::ended, this,
            [this, readBuffer = quSegm->readBuffer()](widgets::LastRecordFetch::Outcome outcome, const QString& error) {
                quSegm->setReadBuffer(readBuffer);
                if (outcome == widgets::LastRecordFetch::Outcome::Failed)
                    fmMonitor.prompts().error(this, error);
            });

    connect(dsFree, &widgets::DataSource::recordMoved, this, &TfmFreeSpace::listSegments);
    connect(cbTip, &QComboBox::currentTextChanged, this, &TfmFreeSpace::listSegments);
    connect(edLastnik, &QLineEdit::editingFinished, this, &TfmFreeSpace::listSegments);
    connect(btRefresh, &QPushButton::clicked, this, &TfmFreeSpace::listSegments);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(dbgSegments, &QAbstractItemView::clicked, this, &TfmFreeSpace::dbgSegmentsCellClick);
    createWindow();
}

void TfmFreeSpace::setTexts()
{
    setWindowTitle(QStringLiteral("TABLESPACE - zasedenost"));
}

void TfmFreeSpace::FormActivate()
{
    if (quFree->active() || paWait->running()) {
        listSegments();
        return;
    }
    // The tablespaces open on the first one, whose segments are listed next.
    fmMonitor.prompts().reportErrors(this, [this] {
        paWait->open(*quFree, [this](const oracle::RunAnswer& answer) {
            if (shown(answer) || segmentsPending_)
                listSegments();
        });
    });
}

bool TfmFreeSpace::shown(const oracle::RunAnswer& answer)
{
    if (answer.failed() && !(answer.breakPressed && answer.broken()))
        fmMonitor.prompts().error(this, answer.error->text());
    return !answer.failed();
}

void TfmFreeSpace::listSegments()
{
    if (paWait->running()) {
        segmentsPending_ = true;
        return;
    }
    segmentsPending_ = false;
    fmMonitor.prompts().reportErrors(this, [this] { ShowSegments(); });
}

void TfmFreeSpace::ShowSegments()
{
    quSegm->close();
    if (!cbSegmenti->isChecked())
        return;
    const bool onTablespace = quFree->active() && !quFree->isEmpty();
    quSegm->setVariable(QStringLiteral("tsName"),
                        onTablespace ? quFree->fieldByName(QStringLiteral("TABLESPACE"))->asString() : QString());
    quSegm->setVariable(QStringLiteral("tip"), cbTip->currentText());
    quSegm->setVariable(QStringLiteral("lastnik"), edLastnik->text() + QLatin1Char('%'));
    quSegm->setSqlLine(5, freespace::segmentOrder(rbSize->isChecked()));
    paWait->open(*quSegm, [this](const oracle::RunAnswer& answer) {
        // A listing asked for meanwhile (another tablespace, type or owner) follows, after a Break too.
        shown(answer);
        if (segmentsPending_)
            listSegments();
    });
}

void TfmFreeSpace::dbgSegmentsCellClick()
{
    if (!quSegm->active() || quSegm->isEmpty() || paWait->running())
        return;
    const QString type = quSegm->fieldByName(QStringLiteral("SEGMENT_TYPE"))->asString();
    const QString owner = quSegm->fieldByName(kFullOwner)->asString();
    const QString segment = quSegm->fieldByName(kFullName)->asString();
    fmMonitor.prompts().reportErrors(this, [&] {
        if (type == QStringLiteral("LOBSEGMENT")) {
            quLobIme->close();
            quLobIme->setVariable(QStringLiteral("lobIme"), segment);
            quLobIme->setVariable(QStringLiteral("lastnik"), owner);
            paWait->open(*quLobIme, [this, owner, segment](const oracle::RunAnswer& answer) {
                if (!shown(answer))
                    return;
                const QString message =
                    quLobIme->isEmpty()
                        ? freespace::notFoundMessage(owner, segment)
                        : freespace::lobMessage(quLobIme->fieldByName(QStringLiteral("TABLE_NAME"))->asString(),
                                                quLobIme->fieldByName(QStringLiteral("COLUMN_NAME"))->asString());
                quLobIme->close();
                fmMonitor.prompts().information(this, message);
            });
        } else if (type == QStringLiteral("INDEX")) {
            quIdxCol->close();
            quIdxCol->setVariable(QStringLiteral("lastnik"), owner);
            quIdxCol->setVariable(QStringLiteral("indeks"), segment);
            paWait->open(*quIdxCol, [this, owner, segment](const oracle::RunAnswer& answer) {
                if (!shown(answer))
                    return;
                QString table;
                QStringList columns;
                if (!quIdxCol->isEmpty())
                    table = quIdxCol->fieldByName(QStringLiteral("TABLE_NAME"))->asString();
                const oracle::Field* column = quIdxCol->fieldByName(QStringLiteral("COLUMN_NAME"));
                for (; !quIdxCol->eof(); quIdxCol->next())
                    columns.append(column->asString());
                quIdxCol->close();
                fmMonitor.prompts().information(this, columns.isEmpty() ? freespace::notFoundMessage(owner, segment)
                                                                        : freespace::indexMessage(table, columns));
            });
        }
    });
}

bool TfmFreeSpace::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+End takes the segment list to its last row, fetching the rest of it.
    if (watched == dbgSegments && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && key->modifiers() == Qt::ControlModifier && quSegm->active()) {
            // The rest of the list comes in large reads, slice by slice, while the window goes on.
            if (!paWait->running() && !fetchToLast->running()) {
                quSegm->setReadBuffer(kCtrlEndReadBuffer);
                fmMonitor.prompts().reportErrors(this, [this] { fetchToLast->start(quSegm); });
            }
            return true;
        }
    }
    return MonitorChild::eventFilter(watched, event);
}
