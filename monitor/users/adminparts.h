#pragma once

#include "monitor/shell/windowparts.h"

// Building blocks of the users window.
namespace adminparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::comboBox;

using windowparts::checkList;
using windowparts::setCheckItems;

} // namespace adminparts
