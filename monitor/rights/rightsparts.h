#pragma once

#include "monitor/shell/windowparts.h"

// Building blocks of the rights windows.
namespace rightsparts {

using windowparts::upperEdit;
using windowparts::button;

using windowparts::comboBox;
using windowparts::upperCaseAsTyped;

} // namespace rightsparts
