#pragma once

#include <QString>

// The file a script or a command file names, relative to folder unless absolute; "\" and "/" both separate
// folders, and each part is found ignoring the letter case when no part of that exact case exists. A name
// not found comes back as written, joined to folder.
QString scriptFilePath(const QString& folder, const QString& name);
