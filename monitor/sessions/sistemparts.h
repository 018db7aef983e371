#pragma once

#include "monitor/shell/windowparts.h"

#include <initializer_list>

namespace oracle {
class DataSet;
}

// Building blocks of the system window's pages.
namespace sistemparts {

using windowparts::dataSet;
using windowparts::lineEdit;
using windowparts::upperEdit;
using windowparts::button;
using windowparts::checkBox;
using windowparts::grid;

// Declares string variables.
void declareStrings(oracle::DataSet& dataSet, std::initializer_list<const char*> names);
// Closes and opens a list under the call time limit of list queries.
void openListed(oracle::DataSet& dataSet);

} // namespace sistemparts
