#pragma once

#include "sqleditor/core/shell/editorwindow.h"
#include "sqleditor/utilities/jobs/jobsql.h"

#include <QString>
#include <QWidget>

class JobHeader;
class TfmMain;
class WindowWait;

namespace oracle {
class OracleError;
}

// A server-job window: its wait (`paWait`) and the job header on top (`Panel1`) that reads the window's job
// on the main session through that wait, with the error box and the open-work guard every job window uses.
class JobWindow : public EditorWindow<QWidget> {
public:
    JobHeader* Panel1 = nullptr;
    WindowWait* paWait;

protected:
    JobWindow(TfmMain& context, WindowClose close, QWidget* parent);

    // Creates `Panel1` on `owner` (the window itself when null), reading the job with `jobsSql`.
    void createJobHeader(const jobsql::JobColumns& columns, const QString& jobsSql, QWidget* owner = nullptr);

    void showError(const oracle::OracleError& error);
    // The program's guard asks about other windows' work before this window's statement commits.
    bool mayCommit(const QString& action);
    bool mayCommit(const char* english, const char* slovenian) { return mayCommit(text(english, slovenian)); }
};
