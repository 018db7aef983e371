#pragma once

#include "platform/ini/inidocument.h"
#include "platform/ini/inivalue.h"
#include "platform/text/textfile.h"

#include <QString>

#include <optional>

// What an INI file holds, apart from the file: its lines and the format they are written back in. The file
// layer (IniFile) reads it from disk, changes it and writes it back whole.
class IniContent {
public:
    IniContent() = default;
    explicit IniContent(TextList list);

    const IniDocument& document() const { return document_; }
    IniDocument& document() { return document_; }

    // The value of the key as IniFile::readString gives it; nothing when the key is missing.
    std::optional<QString> read(const QString& section, const QString& key) const;
    // Writes the value so that it reads back exactly; turns the file into UTF-8 when only that carries it.
    // The names must pass nameProblem().
    void write(const QString& section, const QString& key, const QString& value);

    // The bytes of the file in its format.
    QByteArray bytes() const;

    // Why section and key cannot be written without corrupting the file (empty, a line break, "=" in the key,
    // a key beginning with "[" or ";"); empty when they can.
    static QString nameProblem(const QString& section, const QString& key);

private:
    IniDocument document_;
    TextFormat format_;
    IniValue::Room room_ = IniValue::Room::Open;
};
