#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A write to an INI file that failed; the message names the file and the reason.
class IniWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An INI file with Windows semantics. Sections and keys match without regard to case; a missing file, section
// or key reads as empty or as the caller's default. Every call opens the file, reads or writes it, and closes it
// again: nothing is cached, so a value one program writes is what the other reads next.
//
// Reading follows the Windows rules: blanks around keys and values are ignored, a value enclosed in matching
// double or single quotes loses them, lines starting with ";" are comments, and of a section or key that occurs
// twice the first counts. Writing replaces the file as a whole through a temporary file, keeps every other line
// (comments and lines it does not understand included), the line-end style and the encoding (UTF-8 or
// Windows-1250) of the file, and creates the file and the section when they are missing.
//
// A value that plain INI text cannot carry (control characters, leading or trailing blanks, enclosing quotes,
// characters the file's encoding has no room for, lone surrogates) is written in an escaped form that reads
// back exactly: "%U%" followed by the text, in which "%" and every character outside printable ASCII, and a
// blank at either end, are written as "%" and four hexadecimal digits of their 16-bit code.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else gives defaultValue.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    // The keys of a section, in file order.
    QStringList readSection(const QString& section) const;
    // The section names, in file order.
    QStringList readSections() const;

    // Each of these throws IniWriteError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);

private:
    QString path_;
};
