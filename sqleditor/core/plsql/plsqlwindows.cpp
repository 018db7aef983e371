#include "sqleditor/core/plsql/plsqlwindows.h"

#include "sqleditor/core/plsql/editpl.h"
#include "sqleditor/core/plsql/errors.h"
#include "sqleditor/core/plsql/plsqlstru.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <QAction>

void registerPlsqlWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmEditPL, [&main] { openEditPL(main); });
    main.setWindowOpener(main.mmStatus, [&main] { openErrors(main); });
    main.setWindowOpener(main.mmPLSQLStru, [&main] { openPlSqlStru(main); });
}
