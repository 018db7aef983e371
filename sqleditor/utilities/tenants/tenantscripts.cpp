// The tenant window's page "Brisi skripte": the stored scripts listed and deleted by a filter of bound values.
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/core/shell/texthelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using tenants::plainStep;

// The filter fields made here are what both the listing and the deletion work from; neither
// handler reads the rows of the grid.
QWidget* TfmMoreUsers::createScriptsPage()
{
    tsBrisiSkripte = new QWidget(pcMain);
    tsBrisiSkripte->setObjectName(QStringLiteral("tsBrisiSkripte"));
    // There is no statement yet: its text and variables depend on the filter, so
    // btPrikaziSkripteClick sets both before it opens the data set.
    quSkripte = windowparts::dataSet(fmMain.osOracle, this, QStringLiteral("quSkripte"), {});
    auto* page = new QVBoxLayout(tsBrisiSkripte);
    auto* form = new QFormLayout;
    edBrisiSkripteManjse = windowparts::upperEdit(tsBrisiSkripte, QStringLiteral("edBrisiSkripteManjse"));
    edBrisiSkripteLike = windowparts::upperEdit(tsBrisiSkripte, QStringLiteral("edBrisiSkripteLike"));
    edBrisiSkripteOd = windowparts::lineEdit(tsBrisiSkripte, QStringLiteral("edBrisiSkripteOd"), QStringLiteral("%"));
    edBrisiSkripteManjse->setText(QStringLiteral("%"));
    edBrisiSkripteLike->setText(QStringLiteral("%"));
    form->addRow(QStringLiteral("Skripte manjše od:"), edBrisiSkripteManjse);
    form->addRow(QStringLiteral("Skripta enaka:"), edBrisiSkripteLike);
    form->addRow(QStringLiteral("Izvedeno OD:"), edBrisiSkripteOd);
    page->addLayout(form);
    sbBrisaneSkripte = windowparts::grid(tsBrisiSkripte, QStringLiteral("sbBrisaneSkripte"), quSkripte);
    sbBrisaneSkripte->setToolTip(QStringLiteral("Dvoklik prenese skripto v \"Skripta enaka\""));
    page->addWidget(sbBrisaneSkripte, 1);
    auto* buttons = new QHBoxLayout;
    btPrikaziSkripte = windowparts::button(tsBrisiSkripte, QStringLiteral("btPrikaziSkripte"), QStringLiteral("&Prikaži skripte"));
    btBrisanjeSkript = windowparts::button(tsBrisiSkripte, QStringLiteral("btBrisanjeSkript"), QStringLiteral("Brisanje skript"));
    btKonecSkripte = windowparts::button(tsBrisiSkripte, QStringLiteral("btKonecSkripte"), QStringLiteral("Konec"));
    buttons->addWidget(btPrikaziSkripte);
    buttons->addWidget(btBrisanjeSkript);
    buttons->addStretch(1);
    buttons->addWidget(btKonecSkripte);
    page->addLayout(buttons);
    // Return in one of the fields lists the scripts through the button's click; deleting needs its
    // own button.
    for (QLineEdit* edit : {edBrisiSkripteManjse, edBrisiSkripteLike, edBrisiSkripteOd})
        connect(edit, &QLineEdit::returnPressed, btPrikaziSkripte, &QPushButton::click);
    return tsBrisiSkripte;
}

// Turns the texts of the three fields into a where clause with bind names and values. An empty
// result means the problem has already been shown, so the callers simply return.
std::optional<tenants::ScriptFilter> TfmMoreUsers::scriptFilter()
{
    const tenants::ScriptFilterResult made = tenants::scriptFilter(
        {edBrisiSkripteManjse->text(), edBrisiSkripteLike->text(), edBrisiSkripteOd->text()},
        qtDateFormat(fmMain.currentDateFormat));
    if (!made.filter) {
        fmMain.prompts().error(this, made.problem);
        edBrisiSkripteOd->setFocus();
    }
    return made.filter;
}

// Lists by the same where clause on the same table that btBrisanjeSkriptClick deletes by, so with
// unchanged fields the list previews a deletion. A script with several rows appears once because
// of the group by.
void TfmMoreUsers::btPrikaziSkripteClick()
{
    const std::optional<tenants::ScriptFilter> filter = scriptFilter();
    if (!filter)
        return;
    quSkripte->close();
    quSkripte->setSQL(QStringList{QStringLiteral(" select script_name from mivo_util.mivo_exs ") + filter->where,
                                  QStringLiteral(" group by script_name")});
    // The filter decides which bind names the statement has, so those of the former listing are
    // removed before the new ones are declared.
    quSkripte->deleteVariables();
    for (qsizetype i = 0; i < filter->bindNames.size(); ++i) {
        // A date goes in as a Date variable, so Oracle compares dates and needs no text conversion
        // by the session's date format.
        const bool date = filter->values.at(i).typeId() == QMetaType::QDateTime;
        quSkripte->declareVariable(filter->bindNames.at(i), date ? oracle::VariableType::Date : oracle::VariableType::String);
        quSkripte->setVariable(filter->bindNames.at(i), filter->values.at(i));
    }
    paWait->open(*quSkripte, [this](const oracle::RunAnswer& answer) {
        if (answer.failed())
            fmMain.prompts().error(this, answer.error->text());
    });
}

// The filter is read afresh from the fields, so a change made after the last listing counts here
// too. Nothing runs until the filter, the question and mayChange have let it through.
void TfmMoreUsers::btBrisanjeSkriptClick()
{
    const std::optional<tenants::ScriptFilter> filter = scriptFilter();
    // An empty filter stops here, though btPrikaziSkripteClick accepts it for listing.
    if (!filter || filter->isEmpty())
        return;
    if (!fmMain.prompts().question(this, QStringLiteral("ALI ZARES HOČETE BRISATI IZBRANE SKRIPTE?  PAZLJIVO !!!")))
        return;
    if (!mayChange(QStringLiteral("Brisanje skript")))
        return;
    QMap<QString, QVariant> binds;
    for (qsizetype i = 0; i < filter->bindNames.size(); ++i)
        binds.insert(filter->bindNames.at(i).toUpper(), filter->values.at(i));
    // The commit follows the delete in one chain; on failure the text shown is that of the
    // record's last entry.
    runSteps({{plainStep(QStringLiteral(" delete mivo_util.mivo_exs ") + filter->where, binds),
               plainStep(QStringLiteral("commit"))}},
             [this](const Record& record) {
                 if (!tenants::allOk(record)) {
                     fmMain.prompts().error(this, record.last().error);
                     return;
                 }
                 fmMain.prompts().information(this, QStringLiteral("Skripte so brisane"));
                 for (QLineEdit* edit : {edBrisiSkripteManjse, edBrisiSkripteLike, edBrisiSkripteOd})
                     edit->setText(QStringLiteral("%"));
                 // Reached only after success, with the fields back at "%"; after a failure the
                 // filter stays as typed for another try.
                 btPrikaziSkripteClick();
             });
}
