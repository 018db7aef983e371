// The tenant window's page "Napake": the owners of all tenants with invalid objects, their objects and compile
// errors, and the recompilation of an owner's invalid objects.
#include "sqleditor/utilities/tenants/moreusers.h"

#include "common/prompts.h"
#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Counts the invalid objects of both schema users of each tenant, and of VESK and MIVO_UTIL. An
// owner without any gets no row, so an empty list means there is nothing to recompile.
const QStringList kOwnersSql = {
    QStringLiteral("select owner, count(*) stevilo from all_objects"),
    QStringLiteral("where status = 'INVALID'"),
    QStringLiteral("  and object_type in ('FUNCTION','PACKAGE','PACKAGE BODY','PROCEDURE','TRIGGER','VIEW')"),
    QStringLiteral("  and owner in (select user_Vesk from mivo_util.mivo_instalations"),
    QStringLiteral("                union select user_Ruzivi from mivo_util.mivo_instalations"),
    QStringLiteral("                union select 'VESK' from dual union select 'MIVO_UTIL' from dual)"),
    QStringLiteral("group by owner order by owner")};
// Selects by owner and name but not by type, so the errors of a package's specification and of its
// body appear together.
const QStringList kErrorsSql = {QStringLiteral("select line,position,text,message_number  from all_errors "),
                                QStringLiteral(" where owner=:lastnik and name=:imeProcedure"),
                                QStringLiteral(" order by sequence")};

// Reads the current row of the data set, so callers first make sure that it is open and not empty.
QString fieldText(const oracle::DataSet& dataSet, const char* name)
{
    return dataSet.fieldByName(QLatin1String(name))->asString();
}

} // namespace

// Builds the page without opening a query or connecting a signal; connectErrorsPage does the
// latter. The three grids form a path: the owner chosen in DBGrid1 decides the objects in DBGrid2,
// and the object chosen there decides the errors in DBGrid3.
QWidget* TfmMoreUsers::createErrorsPage()
{
    tsNapake = new QWidget(pcMain);
    tsNapake->setObjectName(QStringLiteral("tsNapake"));
    oracle::Session* session = fmMain.osOracle;
    quLastniki = windowparts::dataSet(session, this, QStringLiteral("quLastniki"), kOwnersSql);
    quInvalidni = windowparts::dataSet(session, this, QStringLiteral("quInvalidni"), tenants::invalidObjectsSql(), {"lastnik"});
    // Read whole on the worker, so that no fetch of theirs runs on the window's thread.
    quLastniki->setQueryAllRecords(true);
    quInvalidni->setQueryAllRecords(true);
    // Shares the variable name lastnik with quInvalidni, from which listCompileErrors copies the
    // value.
    quNapake = windowparts::dataSet(session, this, QStringLiteral("quNapake"), kErrorsSql, {"lastnik", "imeProcedure"});
    auto* page = new QVBoxLayout(tsNapake);
    auto* grids = new QHBoxLayout;
    DBGrid1 = windowparts::grid(tsNapake, QStringLiteral("DBGrid1"), quLastniki);
    DBGrid2 = windowparts::grid(tsNapake, QStringLiteral("DBGrid2"), quInvalidni);
    grids->addWidget(DBGrid1, 1);
    grids->addWidget(DBGrid2, 2);
    page->addLayout(grids, 2);
    DBGrid3 = windowparts::grid(tsNapake, QStringLiteral("DBGrid3"), quNapake);
    page->addWidget(DBGrid3, 1);
    auto* buttons = new QHBoxLayout;
    btOsveziNapake = windowparts::button(tsNapake, QStringLiteral("btOsveziNapake"), QStringLiteral("&Osveži"));
    btPrevediUpor = windowparts::button(tsNapake, QStringLiteral("btPrevediUpor"),
                                        QStringLiteral("&Prevedi invalide za izbrano instalacijo"));
    btKonecNapake = windowparts::button(tsNapake, QStringLiteral("btKonecNapake"), QStringLiteral("Konec"));
    buttons->addWidget(btOsveziNapake);
    buttons->addWidget(btPrevediUpor);
    buttons->addStretch(1);
    buttons->addWidget(btKonecNapake);
    page->addLayout(buttons);
    return tsNapake;
}

void TfmMoreUsers::connectErrorsPage()
{
    // Routes a button's click to its handler through reportErrors, so that both buttons treat
    // errors in the same way.
    const auto on = [this](QPushButton* button, void (TfmMoreUsers::*handler)()) {
        connect(button, &QPushButton::clicked, this,
                [this, handler] { fmMain.prompts().reportErrors(this, [this, handler] { (this->*handler)(); }); });
    };
    on(btOsveziNapake, &TfmMoreUsers::btOsveziNapakeClick);
    on(btPrevediUpor, &TfmMoreUsers::btPrevediUporClick);
    connect(btKonecNapake, &QPushButton::clicked, this, &QWidget::close);
    // Clicks are ignored while a query runs, because the running step goes on to the same data
    // sets when it finishes and a click would change their variables in between.
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] {
        if (!paWait->running())
            listInvalidObjects();
    });
    connect(DBGrid2, &QAbstractItemView::clicked, this, [this] {
        if (!paWait->running())
            listCompileErrors();
    });
}

// Starts the whole cascade: owners, then the objects of the current owner, then the errors of the
// current object. Each step begins in the callback of the one before, and a failure shows its
// message and ends the cascade.
void TfmMoreUsers::btOsveziNapakeClick()
{
    paWait->open(*quLastniki, [this](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        listInvalidObjects();
    });
}

// When given, then takes the place of the step to the compile errors. It runs after a successful
// read, not when the owner list is closed or empty or the query fails, so a caller cannot count on
// it being called.
void TfmMoreUsers::listInvalidObjects(const std::function<void()>& then)
{
    // The errors shown belong to the object chosen before and would otherwise stand beside another
    // owner's list.
    quNapake->close();
    if (!quLastniki->active() || quLastniki->isEmpty()) {
        quInvalidni->close();
        return;
    }
    quInvalidni->setVariable(QStringLiteral("lastnik"), fieldText(*quLastniki, "OWNER"));
    paWait->open(*quInvalidni, [this, then](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            fmMain.prompts().error(this, answer.error->text());
            return;
        }
        if (then)
            then();
        else
            listCompileErrors();
    });
}

void TfmMoreUsers::listCompileErrors()
{
    if (!quInvalidni->active() || quInvalidni->isEmpty()) {
        quNapake->close();
        return;
    }
    // The owner comes from the variable the object list was read with, not from the current row of
    // the owner grid, so owner and object name belong together even if that row has moved.
    quNapake->setVariable(QStringLiteral("lastnik"), quInvalidni->getVariable(QStringLiteral("lastnik")));
    quNapake->setVariable(QStringLiteral("imeProcedure"), fieldText(*quInvalidni, "OBJECT_NAME"));
    paWait->open(*quNapake, [this](const oracle::RunAnswer& answer) {
        if (answer.failed())
            fmMain.prompts().error(this, answer.error->text());
    });
}

// Copies the object list into memory before compiling anything, since the run ends by reading
// quInvalidni again. Permission is asked once for the whole run, and not at all when the list is
// empty.
void TfmMoreUsers::btPrevediUporClick()
{
    if (!quInvalidni->active() || quInvalidni->isEmpty())
        return;
    if (!mayChange(QStringLiteral("Prevedi invalide")))
        return;
    const QString owner = quInvalidni->getVariable(QStringLiteral("lastnik")).toString();
    QList<tenants::InvalidObject> objects;
    for (quInvalidni->first(); !quInvalidni->eof(); quInvalidni->next())
        objects.append({owner, fieldText(*quInvalidni, "OBJECT_NAME"), fieldText(*quInvalidni, "OBJECT_TYPE")});
    // GETSEQUENCE first, then the specifications, then the bodies, then the rest, whatever order the list has.
    std::stable_sort(objects.begin(), objects.end(), [](const tenants::InvalidObject& a, const tenants::InvalidObject& b) {
        return tenants::invalidSortKey(a.name, a.type) < tenants::invalidSortKey(b.name, b.type);
    });
    compileNext(objects);
}

// Compiles the first object and passes the rest on to itself from the callback, because execute
// reports its result through a callback and a plain loop would not wait for it. Three objects take
// four calls; the last finds the list empty and reads the invalid objects again.
void TfmMoreUsers::compileNext(QList<tenants::InvalidObject> objects)
{
    if (objects.isEmpty()) {
        listInvalidObjects();
        return;
    }
    const tenants::InvalidObject object = objects.takeFirst();
    quStep->setSQL(tenants::compileStatement(object));
    // Clears variables left by an earlier statement; the text of this one already names the
    // object.
    quStep->deleteVariables();
    // A unit that still does not compile stays in the list with its errors.
    paWait->execute(*quStep, [this, objects](const oracle::RunAnswer& answer) {
        // A run broken off by the user ends here, with the remaining objects untouched and the
        // list not read again. Any other failure moves on to the next object.
        if (answer.breakPressed && answer.broken())
            return;
        compileNext(objects);
    });
}
