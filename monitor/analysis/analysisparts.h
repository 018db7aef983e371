#pragma once

#include "monitor/shell/windowparts.h"

// Building blocks of the analysis windows.
namespace analysisparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::label;

// Lets the window paint and take a click (a stop button) while it works on the user-interface thread.
void processMessages();

} // namespace analysisparts
