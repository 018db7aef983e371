#pragma once

#include <QString>

#include <optional>

// The Oracle server version as the editor keeps it: the whole text, the major version and the minor part.
struct ServerVersion {
    QString all;    // e.g. "19.0.0.0.0"
    QString major;  // "19"
    QString minor;  // "0"
};

// Splits a version text such as "9.2.0.1.0" or "19.3.0": the major version is the text before the first
// full stop, the minor part the component after it.
ServerVersion parseVersionText(const QString& text);

// The version text of a V$VERSION banner: the word after "RELEASE "; nullopt when the banner has none.
std::optional<QString> versionFromBanner(const QString& banner);
