#pragma once

#include <QSize>
#include <QString>

class IniFile;
class TfmMain;

// Where the reduced main window may stand on a screen: a stored top of 0, or one that would put the
// window below the screen, becomes the screen height minus 110; likewise the left edge with the window's
// width plus 35.
int clampMinTop(int stored, int screenHeight);
int clampMinLeft(int stored, int screenWidth, int windowWidth);

// Reads the editor's settings of sections PL/SQL, MONITOR and ALIAS into the program context, with their
// defaults. `programFolder` ends in a separator and stands in for empty folders; `screen` and
// `windowWidth` clamp the reduced window's position. A position that is not a number reads as 0.
void readStartupSettings(TfmMain& context, const IniFile& ini, const QSize& screen, int windowWidth,
                         const QString& programFolder);
