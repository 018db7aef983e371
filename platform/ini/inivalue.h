#pragma once

#include <QString>

// Values of INI lines: from the text after "=" to the value and back.
namespace IniValue {

// What the file a value goes into can carry beyond ASCII.
enum class Room {
    Windows1250, // a Windows-1250 file with text beyond ASCII: stays Windows-1250
    Utf8,        // a UTF-8 file
    Open         // a new or pure ASCII file: Windows-1250, or UTF-8 when a value needs it
};

// The value of the text after "=": blanks around it dropped, then an escaped value decoded, or else enclosing
// matching quotes removed.
QString read(const QString& raw);

// The text to write after "=" for value in a file with the given room; *needsUtf8 is set when the file must
// become UTF-8 to carry the text as it stands.
QString write(const QString& value, Room room, bool* needsUtf8);

// The escaped form of value.
QString escape(const QString& value);

} // namespace IniValue
