#pragma once

#include "monitor/shell/windowparts.h"

// Building blocks of the storage manager and the free-space window.
namespace storageparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::radio;
using windowparts::checkBox;
using windowparts::comboBox;

using windowparts::group;
using windowparts::UnitButtons;
using windowparts::unitButtons;
using windowparts::unchoose;
using windowparts::setEntryEnabled;

} // namespace storageparts
