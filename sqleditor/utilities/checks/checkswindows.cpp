#include "sqleditor/utilities/checks/checkswindows.h"

#include "sqleditor/core/shell/mainwindow.h"
#include "sqleditor/utilities/checks/disref.h"
#include "sqleditor/utilities/checks/distrigg.h"
#include "sqleditor/utilities/checks/repair.h"
#include "sqleditor/utilities/checks/sqlutl.h"
#include "sqleditor/utilities/checks/valistru.h"

#include <QAction>
#include <QPointer>

#include <functional>
#include <memory>

namespace {

// A window that hides on close is made once and shown and raised on later choices.
template <class Window>
std::function<void()> keptWindow(TfmMain& main)
{
    auto window = std::make_shared<QPointer<Window>>();
    return [&main, window] {
        if (window->isNull())
            *window = new Window(main, &main);
        Window* shown = window->data();
        shown->show();
        shown->raise();
        shown->activateWindow();
    };
}

} // namespace

void registerCheckWindows(TfmMain& main)
{
    main.setWindowOpener(main.mmChecktables, [&main] { (new TfmValiStru(main, &main))->show(); });
    main.setWindowOpener(main.mmRepairtables, keptWindow<TfmRepairTable>(main));
    main.setWindowOpener(main.mmConstraints, keptWindow<TfmDisRef>(main));
    main.setWindowOpener(main.mmSearchfordisabledtriggers, keptWindow<TfmDisTrigg>(main));
    // The index clean-up has no other way in: its item is shown.
    main.mmSQLUtil->setVisible(true);
    main.setWindowOpener(main.mmSQLUtil, [&main] { (new TfmSQLUtl(main, &main))->show(); });
}
