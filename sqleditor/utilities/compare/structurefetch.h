#pragma once

#include <QString>
#include <QStringList>

// Generating a structure script in the database: the tool package prepares the lines in the session, and
// they are fetched many at a time, so that a long script takes few round trips.
namespace structure {

// Prepares the lines: :owner, :name (a pattern) and :tip (NULL for every type).
QString prepareStructureBlock();
// The type argument: NULL (an empty value) for "ALL" or nothing, else the type as chosen.
QString structureTypeArgument(const QString& chosen);

// Fetches up to a batch of prepared lines: :lines holds them one after another, :lens their lengths in
// characters separated by ",", :done is 1 once the package said no line is left.
QString fetchStructureBlock();

// The lines of one fetch; false when the lengths do not fit the text.
bool splitFetchedLines(const QString& lines, const QString& lengths, QStringList& into);

} // namespace structure
