/*
 * Gives the job windows their common parts: the wait exists from construction on, but the header
 * only after createJobHeader, so Panel1 must not be used before that call.
 */
#include "sqleditor/utilities/jobs/jobwindow.h"

#include "common/openwork.h"
#include "common/prompts.h"
#include "common/windowwait.h"
#include "platform/oracle/oracleerror.h"
#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/jobs/jobheader.h"

JobWindow::JobWindow(TfmMain& context, WindowClose close, QWidget* parent)
    : EditorWindow<QWidget>(context, close, parent), paWait(new WindowWait(this))
{
}

void JobWindow::createJobHeader(const jobsql::JobColumns& columns, const QString& jobsSql, QWidget* owner)
{
    Panel1 = new JobHeader(fmMain.osOracle, *paWait, columns, owner ? owner : this);
    Panel1->setJobSql(jobsSql);
}

void JobWindow::showError(const oracle::OracleError& error)
{
    fmMain.prompts().error(this, error.text());
}

// When this returns false, the caller must drop its statement.
bool JobWindow::mayCommit(const QString& action)
{
    return fmMain.settleOpenWork(*fmMain.osOracle, {action, false});
}
