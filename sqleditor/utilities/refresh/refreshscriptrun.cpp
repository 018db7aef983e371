// The refresh window's script runs: the tables of a refresh script one after the other, each starting when the
// last has ended.
#include "sqleditor/utilities/refresh/refresh.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/app/nodisplay.h"
#include "platform/oracle/query.h"
#include "platform/text/textfile.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

using refresh::TableResult;

// Lets the user pick a script and runs it. The dialog needs a screen and a window that is not
// busy, hence the check before anything is cleared.
void TfmRefresh::btRunSkriptClick()
{
    if (busy() || NoDisplay::active())
        return;
    meErr->clear();
    meScriptErr->clear();
    if (dlgLoad->exec() != QDialog::Accepted || dlgLoad->selectedFiles().isEmpty())
        return;
    const QString file = dlgLoad->selectedFiles().constFirst();
    QString name;
    QString folder;
    fmMain.FileDirName(file, name, folder);
    // Kept in the main window, so the next refresh window's dialog opens in the same folder.
    fmMain.currentRefreshDir = folder;
    // runScript lets tableDone write refusals to the script error memo; with unattended_ off, the
    // error memo is emptied before each table.
    runScript = true;
    unattended_ = false;
    runScriptFile(file);
}

// Reads the script, splits it into tables and starts the first. The window's present settings are
// the starting values for whatever the first group leaves out.
void TfmRefresh::runScriptFile(const QString& fileName)
{
    outcome_ = {fileName, {}};
    QStringList lines;
    try {
        lines = TextFile::load(fileName).lines;
    } catch (const TextFileError& error) {
        const QString why = QString::fromLocal8Bit(error.what());
        fmMain.prompts().error(this, why);
        outcome_.tables << TableResult{TableResult::Kind::NotRun, fileName, why};
        // The signal is sent for an unreadable file as well, so whoever waits for the script
        // learns that it is over.
        emit scriptFinished();
        return;
    }
    // The values are matched to ScriptSettings by position: link, destination owner and table,
    // source owner and table, then the options. Two texts in the wrong order would still compile.
    const refresh::ScriptSettings start{cbDBLDest->currentText(), cbUserDest->currentText(), cbTableDest->currentText(),
                                        cbUserSource->currentText(), cbTableSource->currentText(), commitStat,
                                        cbUpdate->isChecked(), cbDelete->isChecked(), cbSequence->isChecked(),
                                        edSeqField->text(), cbSeqName->currentText()};
    scriptTables_ = refresh::scriptTables(refresh::readRefreshScript(lines), start);
    scriptIndex_ = 0;
    // Has to be set before the call below, which does nothing while no script is active.
    scriptActive_ = true;
    nextScriptTable();
}

// Takes the table at scriptIndex_, or ends the script when none is left. tableDone raises the
// index and calls back here, so the tables run one at a time.
void TfmRefresh::nextScriptTable()
{
    if (!scriptActive_)
        return;
    if (scriptIndex_ >= scriptTables_.size()) {
        endScript();
        return;
    }
    const refresh::ScriptTable& table = scriptTables_.at(scriptIndex_);
    if (table.closingLine == 0) {
        const QString group = QStringLiteral("the table from line %1").arg(table.firstLine);
        meScriptErr->appendPlainText(
            text("The table from line %1 of %2 is not run: the script ends without its closing \"#\" line.",
                 "Tabela od vrstice %1 skripte %2 ni izvedena: skripta se konča brez zaključne vrstice \"#\".")
                .arg(table.firstLine).arg(outcome_.file));
        outcome_.tables << TableResult{TableResult::Kind::NotRun, group,
                                       QStringLiteral("the script ends without its closing \"#\" line")};
        ++scriptIndex_;
        // Only the last group can lack its closing line, so this call finds no further table and
        // ends the script.
        nextScriptTable();
        return;
    }
    runScriptTable(table);
}

// Puts a table's settings into the window, loads its source's lists and then builds and starts the
// block. The boxes come first because loadColumns reads the source owner and table from them.
void TfmRefresh::runScriptTable(const refresh::ScriptTable& table)
{
    const refresh::ScriptSettings& s = table.settings;
    cbDBLDest->setEditText(s.link);
    cbUserDest->setEditText(s.destOwner);
    cbTableDest->setEditText(s.destTable);
    cbUserSource->setEditText(s.sourceOwner);
    cbTableSource->setEditText(s.sourceTable);
    commitStat = s.commit;
    cbUpdate->setChecked(s.update);
    cbDelete->setChecked(s.deleteMissing);
    cbSequence->setChecked(s.sequence);
    edSeqField->setText(s.sequenceColumn);
    // An unattended run keeps the errors of all its tables; otherwise the memo shows those of the
    // current table.
    if (!unattended_)
        meErr->clear();
    for (const QString& ignored : table.ignoredLines)
        meScriptErr->appendPlainText(text("Not read: %1", "Ni prebrano: %1").arg(ignored));
    // The source's columns and key load at once; then FIELDS marks its columns and UNIQUE replaces the key.
    loadColumns([this, table] {
        if (!scriptActive_)
            return; // the window was closed meanwhile
        // Set only now because loadColumns empties this box.
        cbSeqName->setEditText(table.settings.sequenceName);
        QList<refresh::KeyColumn> primaryKey;
        for (int i = 0; i < lbUnique->count(); ++i) {
            const QString entry = lbUnique->item(i)->text();
            // Splits at the first blank only, so "TS TIMESTAMP(6) WITH TIME ZONE" gives the column
            // TS and the whole remaining text as its type.
            primaryKey << refresh::KeyColumn{entry.section(QLatin1Char(' '), 0, 0), entry.section(QLatin1Char(' '), 1)};
        }
        QStringList refusals;
        const refresh::RefreshInput input = refresh::scriptInput(table, listedColumns(), primaryKey, refusals);
        // scriptInput returns the columns in the number and order listedColumns gave them, so the
        // grid's row is also the index here.
        for (int row = 0; row < sgSelCol->rowCount(); ++row)
            sgSelCol->item(row, 0)->setText(input.columns.at(row).marked ? QStringLiteral(" + ") : QStringLiteral(" "));
        // Marks and key are shown before the refusals are looked at, so the user sees what the
        // messages speak of.
        setKey(input.key);
        if (!refusals.isEmpty()) {
            showRefusals(refusals);
            tableDone(TableResult::Kind::Refused, refusals.join(QLatin1Char(' ')));
            return;
        }
        const refresh::RefreshBlock block = refresh::RefreshBlockBuilder::build(
            [&] { refresh::RefreshInput in = input; in.procedure = cbProc->isChecked(); in.procedureName = edProcedure->text();
                  in.saveErrors = cbErrorON->isChecked(); in.pipeMode = true; return in; }());
        if (!block.refusals.isEmpty()) {
            showRefusals(block.refusals);
            tableDone(TableResult::Kind::Refused, block.refusals.join(QLatin1Char(' ')));
            return;
        }
        quDyn->setSQL(block.lines);
        startRun();
    });
}

// Records how the current table ended and moves the script on. Outside a script it does nothing,
// so it may also be called at the end of a single refresh.
void TfmRefresh::tableDone(TableResult::Kind kind, const QString& what)
{
    if (!scriptActive_)
        return;
    QString table = destinationName();
    // A lone dot means that neither owner nor table is named; the group's first line then
    // identifies the table.
    if (table == QLatin1String("."))
        table = QStringLiteral("the table from line %1").arg(scriptTables_.value(scriptIndex_).firstLine);
    if (kind == TableResult::Kind::Refused && runScript)
        meScriptErr->appendPlainText(QStringLiteral("ERROR ON REFRESHING TABLE : ") + table + QStringLiteral("\n    ") + what);
    outcome_.tables << TableResult{kind, table, what};
    // Raised only after the lookup above, which still needs the index of the table that has ended.
    ++scriptIndex_;
    // The next table starts once this one's answer has been handled.
    QTimer::singleShot(0, this, &TfmRefresh::nextScriptTable);
}

void TfmRefresh::endScript()
{
    // The flags are cleared before the signal goes out, so a receiver already finds the script
    // ended.
    scriptActive_ = false;
    unattended_ = false;
    // The error tab is brought up only when the memo has text in it, be it refusals, ignored lines
    // or an unclosed group.
    if (!meScriptErr->toPlainText().isEmpty()) {
        pcRefresh->setTabVisible(pcRefresh->indexOf(tsScriptErrors), true);
        pcRefresh->setCurrentWidget(tsScriptErrors);
    }
    emit scriptFinished();
}
