#pragma once

#include <QString>

// Text helpers of the editor's program context, free of any window or session.

// Splits a full file name at its last "\" or "/": `fileDir` gets the text up to and including it,
// `fileName` the rest; with no separator the whole text is the file name and the folder is empty.
void FileDirName(const QString& niz, QString& fileName, QString& fileDir);

// Replaces each occurrence of `oldWord` (any case) that follows a word boundary (line break, tab, blank or
// one of + * . ( = , < > / ') with `newWord`; an occurrence at the very start of the text is kept.
QString zamenjaj(const QString& text, const QString& oldWord, const QString& newWord);

// Schema renaming for a hosted installation. Kind "SKRIPTA" renames qualified names and quoted owner names
// of the VESK and RUZIVI schemas and the grantee PLV; any other kind renames the words "VESK " and "RUZIVI ".
QString zamenjave(const QString& niz, const QString& tip, const QString& userVesk, const QString& userRuzivi);

// The column separator of the text export: "#" followed by a character code gives that character;
// anything else is the separator itself.
QString pretvoriDescriptor(const QString& descriptor);

// Removes the final ";" of a plain statement; a PL/SQL block ending in "END;" or "END name;" keeps it.
QString f_venPodpicje(const QString& text);

// The outcome of turning a query into an updatable one.
struct LiveQuery {
    QString text;          // the updatable query, or the query unchanged
    bool groupBy = false;  // the query groups its rows and cannot be made updatable
};

// Adds the row identifier to a single-table query so that its rows can be edited: through the table's alias
// when it has one, otherwise by giving the table the alias "xxx" and qualifying the select list with it.
LiveQuery postaviLiveQueryText(const QString& text);

// Oracle date format (as set with nls_date_format) to the equivalent Qt date/time format.
QString qtDateFormat(const QString& oracleFormat);
