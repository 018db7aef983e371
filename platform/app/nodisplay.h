#pragma once

#include <QString>
#include <QStringList>

// The program-wide switch for running without a display (from cron, or with Qt's offscreen platform):
// windows then open no file dialog and show no box. Each text that a box would have shown is recorded
// and written to the standard error output, so that an unattended run leaves its messages behind.
namespace NoDisplay {

bool active();
void setActive(bool on);

// True when the Qt platform in use shows nothing ("offscreen" or "minimal"). The programs' main sets the
// switch from it.
bool platformShowsNothing();

// Records the text of a box that was not shown.
void record(const QString& text);
QStringList recorded();
void clearRecorded();

} // namespace NoDisplay
