#pragma once

#include <QString>

// The program's title: the running executable's file name without its extension.
QString programTitle();
