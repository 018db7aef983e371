#pragma once

#include "platform/app/programwindow.h"

#include <QMdiSubWindow>

class TfmMonitor;

// Whether a window's data sets follow the program's switch that shows each statement before it runs.
enum class DebugSwitch { Follow, Ignore };

// A child window of the monitor: an MDI child of the program context `fmMonitor` that frees itself when
// closed. A window that follows the debug switch copies the program's `debugFlag` into every data set and
// query it owns on each real activation, before its own FormActivate: a change of the switch takes effect
// the next time the window is activated.
class MonitorChild : public ProgramWindow<QMdiSubWindow> {
public:
    MonitorChild(TfmMonitor& context, DebugSwitch debug);

    TfmMonitor& fmMonitor;

protected:
    void windowActivated() override;
    // Places the window in the middle of the frame's free area and shows it.
    void showCentred();

private:
    void followDebugSwitch();

    DebugSwitch debug_;
};
