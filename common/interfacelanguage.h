#pragma once

#include <QString>

// The program-wide interface language. The editor's main window sets it from its CURR_LANGUAGE setting;
// the monitor never sets it and keeps its English captions. Exactly "SLO" selects Slovenian texts.
void setInterfaceLanguage(const QString& language);
QString interfaceLanguage();
bool isSlovenian();
