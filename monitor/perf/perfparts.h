#pragma once

#include "monitor/shell/windowparts.h"

// Building blocks of the performance window's pages.
namespace perfparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::checkBox;
using windowparts::label;
using windowparts::grid;

// The time limit of each list query: a server that does not answer does not hold the window.
constexpr int kListCallLimitMs = 60000;

} // namespace perfparts
