// The selection list of the table structure browser: favourite tables with their columns and filter, kept
// in section SELECTED of the settings file.

#include "sqleditor/utilities/structure/tabstru.h"

#include "common/prompts.h"
#include "common/themeddbgrid.h"
#include "platform/ini/inifile.h"
#include "platform/ini/settingsfile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A field of the current record as text; empty when the set is closed or empty, or has no such field.
QString currentRowText(const oracle::DataSet& dataSet, const char* name)
{
    // The pointer test stands first, so an unknown field name gives empty text and does not
    // dereference null.
    const oracle::Field* field = dataSet.findField(QLatin1String(name));
    return field && dataSet.active() && !dataSet.isEmpty() ? field->asString() : QString();
}

} // namespace

// Builds the panel in code and connects it. SpeedButton1 and dbgKolone are not created here, so
// both must exist before this runs or their connections cannot be made.
void TfmTableStru::buildSelectionPanel()
{
    paSelected = new QWidget(this);
    paSelected->setObjectName(QStringLiteral("paSelected"));
    paSelected->setFixedWidth(220);
    auto* panel = new QVBoxLayout(paSelected);
    panel->setContentsMargins(0, 0, 0, 0);
    laSelection = new QLabel(paSelected);
    laSelection->setObjectName(QStringLiteral("laSelection"));
    tvSelected = new QTreeWidget(paSelected);
    tvSelected->setObjectName(QStringLiteral("tvSelected"));
    tvSelected->setHeaderHidden(true);
    tvSelected->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* bottom = new QHBoxLayout;
    spInsert = new QToolButton(paSelected);
    spInsert->setObjectName(QStringLiteral("spInsert"));
    spInsert->setText(QStringLiteral("+"));
    spDelete = new QToolButton(paSelected);
    spDelete->setObjectName(QStringLiteral("spDelete"));
    spDelete->setText(QStringLiteral("-"));
    spDelete->setEnabled(false);
    btSaveSelected = new QPushButton(paSelected);
    btSaveSelected->setObjectName(QStringLiteral("btSaveSelected"));
    bottom->addWidget(spInsert);
    bottom->addWidget(spDelete);
    bottom->addStretch(1);
    bottom->addWidget(btSaveSelected);
    panel->addWidget(laSelection);
    panel->addWidget(tvSelected, 1);
    panel->addLayout(bottom);
    // An explicit hide keeps the panel out of sight when its parent is shown, and it sets the flag
    // that isHidden() reads in SpeedButton1Click.
    paSelected->hide();

    connect(spInsert, &QToolButton::clicked, this, &TfmTableStru::spInsertClick);
    connect(spDelete, &QToolButton::clicked, this, &TfmTableStru::spDeleteClick);
    connect(btSaveSelected, &QPushButton::clicked, this, &TfmTableStru::btSaveSelectedClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfmTableStru::SpeedButton1Click);
    connect(tvSelected, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { tvSelectedClick(item); });
    // The current item is null once the tree is empty, which disables the delete button again.
    connect(tvSelected, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { spDelete->setEnabled(current != nullptr); });
    connect(dbgKolone, &QAbstractItemView::doubleClicked, this, &TfmTableStru::dbgKoloneDblClick);
}

// The position of the child lines is the format: child 0 holds the columns and child 1 the filter,
// the reverse of the parameter order. selectionEntries, tvSelectedClick and the two Store methods
// read or write by these positions. Labels are not compared, so adding a table twice gives two
// entries.
void TfmTableStru::AddSelection(const QString& label, const QString& filter, const QString& columns)
{
    auto* entry = new QTreeWidgetItem(tvSelected, QStringList{label});
    new QTreeWidgetItem(entry, QStringList{columns});
    new QTreeWidgetItem(entry, QStringList{filter});
}

// Turns the tree back into entries in display order; a missing child line is read as empty text.
QList<structure::SelectionEntry> TfmTableStru::selectionEntries() const
{
    QList<structure::SelectionEntry> entries;
    for (int i = 0; i < tvSelected->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* entry = tvSelected->topLevelItem(i);
        entries.append({entry->text(0), entry->child(0) ? entry->child(0)->text(0) : QString(),
                        entry->child(1) ? entry->child(1)->text(0) : QString()});
    }
    return entries;
}

// Appends without clearing the tree, so a second call would list the stored entries twice.
void TfmTableStru::LoadSelection()
{
    for (const structure::SelectionEntry& entry : structure::loadSelection(SettingsFile::open()))
        AddSelection(entry.label, entry.filter, entry.columns);
}

// A failed write is reported and leaves the tree as it was, so the user can save again.
void TfmTableStru::btSaveSelectedClick()
{
    IniFile file = SettingsFile::open();
    try {
        structure::saveSelection(file, selectionEntries());
    } catch (const IniWriteError& error) {
        fmMain.prompts().error(this, nizSelectionNotSaved + QLatin1Char('\n') + QString::fromUtf8(error.what()));
    }
}

void TfmTableStru::spInsertClick()
{
    // The entry names the row's own owner: the owner text may be a prefix of several owners.
    const QString table = currentRowText(*quTables, "TABLE_NAME");
    // Covers a closed or empty table list as well, because currentRowText gives empty text for
    // both.
    if (table.isEmpty())
        return;
    AddSelection(structure::selectionLabel(currentRowText(*quTables, "OWNER"), table), QString(), QString());
    paSelected->show();
}

void TfmTableStru::dbgKoloneDblClick()
{
    const QString table = currentRowText(*quColumns, "TABLE_NAME");
    if (table.isEmpty())
        return;
    AddSelection(structure::selectionLabel(currentRowText(*quColumns, "OWNER"), table), QString(), QString());
    paSelected->show();
}

// Deleting a top-level QTreeWidgetItem takes it out of the tree together with its children, so no
// separate removal is needed.
void TfmTableStru::spDeleteClick()
{
    QTreeWidgetItem* item = tvSelected->currentItem();
    if (!item)
        return;
    // A column list or filter goes with its entry: every entry keeps its two lines.
    delete (item->parent() ? item->parent() : item);
}

// Reopens the table of a clicked entry. Clicks on a column or filter line are ignored, as these
// have a parent.
void TfmTableStru::tvSelectedClick(QTreeWidgetItem* item)
{
    if (!item || item->parent())
        return;
    QString table;
    // Starts as the current owner, which stays in force unless splitSelection writes another.
    QString owner = currOwner;
    structure::splitSelection(item->text(0), table, owner);
    chooseTable(owner, table);
    // An entry without a filter puts empty text here, so the filter of the previous table does not
    // carry over.
    edFilter->setText(item->child(1) ? item->child(1)->text(0) : QString());
    // The marks of the entry go onto the Columns page when it is read for this table.
    ctTabCol = {};
    pcTableChange();
}

// Gives the current entry only when it names the table now on display, so the Store methods cannot
// write one table's marks or filter into another table's entry. A child line, or an entry lacking
// its two lines, gives null.
QTreeWidgetItem* TfmTableStru::currentEntry() const
{
    QTreeWidgetItem* item = tvSelected->currentItem();
    if (!item || item->parent() || item->childCount() < 2)
        return nullptr;
    QString table;
    QString owner = currOwner;
    structure::splitSelection(item->text(0), table, owner);
    return table == currTableName && owner == currOwner ? item : nullptr;
}

// Marked columns A and B become the line "A,B"; no marks give an empty line. Only the tree changes
// here, and the settings file follows in btSaveSelectedClick.
void TfmTableStru::StoreSelectionColumns()
{
    if (QTreeWidgetItem* entry = currentEntry())
        entry->child(0)->setText(0, markedColumns().join(QLatin1Char(',')));
}

void TfmTableStru::StoreSelectionFilter()
{
    if (QTreeWidgetItem* entry = currentEntry())
        entry->child(1)->setText(0, edFilter->text());
}

// isHidden() tests the panel's own flag, not whether it is on screen. It is read again after the
// toggle, so the stored letter describes the new state: N hidden, D shown.
void TfmTableStru::SpeedButton1Click()
{
    paSelected->setVisible(paSelected->isHidden());
    fmMain.CurrStructureSelected = paSelected->isHidden() ? QStringLiteral("N") : QStringLiteral("D");
}
