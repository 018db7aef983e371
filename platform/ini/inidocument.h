#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The lines of an INI file, read and changed in place. Lines it does not understand, comments and blank lines
// stay as they are. Of a section or key that occurs more than once, the first occurrence is read and changed.
// Blanks, tabs and byte-order marks (U+FEFF) around names do not count.
class IniDocument {
public:
    explicit IniDocument(QStringList lines = {});

    const QStringList& lines() const { return lines_; }

    // The text without the blanks, tabs and byte-order marks at either end.
    static QString trimBlanks(QStringView text);

    // The text after "=" of the key's line, as it stands in the file.
    std::optional<QString> rawValue(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList keys(const QString& section) const;
    QStringList sections() const;

    // Sets the text after "=" of the key's line; adds the line, and the section at the end, when missing.
    void setRawValue(const QString& section, const QString& key, const QString& raw);
    // Each returns whether a line was removed.
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

private:
    struct Line {
        enum class Kind { Other, Section, Entry } kind = Kind::Other;
        QString name;          // section name or key, trimmed
        qsizetype valueAt = 0; // of an entry: where the text after "=" starts
    };
    static Line parse(const QString& text);

    // Index of the first header of section, or -1; end of the section (index after its last line).
    qsizetype findSection(const QString& section) const;
    qsizetype sectionEnd(qsizetype header) const;
    // Index of the first entry of key in the section starting at header, or -1.
    qsizetype findKey(qsizetype header, const QString& key) const;

    QStringList lines_;
};
