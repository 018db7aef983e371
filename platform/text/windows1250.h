#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Conversion between 16-bit strings and the Windows-1250 ("ANSI") single-byte code page, through glibc iconv.
// The five byte values that the code page leaves undefined (0x81, 0x83, 0x88, 0x90, 0x98) decode to the
// control characters of the same number and encode back to those bytes, so any byte sequence survives a
// decode followed by an encode unchanged.
namespace Windows1250 {

// The bytes of text; a character the code page cannot carry (a lone surrogate included) becomes "?", and
// *exact, when given, is set to false.
QByteArray encode(const QString& text, bool* exact = nullptr);

// The text of bytes; never fails.
QString decode(QByteArrayView bytes);

// True when encode() carries every character of text.
bool canEncode(const QString& text);

} // namespace Windows1250
