#pragma once

#include "monitor/shell/windowparts.h"

#include <QList>

#include <functional>
#include <initializer_list>

class Prompts;
class WindowWait;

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
// Opens the lists one after another in the background with the window's wait shown, under the call time
// limit of list queries, then calls `then`. An error is shown in a box; a Break the user pressed is not. While
// the window's wait runs nothing starts (a refresh asked for meanwhile is dropped: its button is disabled).
void openInBackground(WindowWait& wait, Prompts& prompts, QList<oracle::DataSet*> lists,
                      std::function<void()> then = {});

} // namespace sistemparts
