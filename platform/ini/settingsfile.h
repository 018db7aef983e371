#pragma once

#include "platform/ini/inifile.h"

#include <QString>

// The settings file "MONITOR.INI" that both programs share, in the folder of the running executable.
class SettingsFile {
public:
    // <folder>/MONITOR.INI
    static QString path();
    // Puts the file into another folder (tests); an empty string restores the executable's folder.
    static void setFolder(const QString& folder);
    static IniFile open();
};
