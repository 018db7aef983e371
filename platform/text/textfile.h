#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The encodings a text file of the programs is kept in.
enum class TextEncoding { Windows1250, Utf8 };

// How a text file is written: its encoding, whether it starts with a UTF-8 byte-order mark, its line end.
struct TextFormat {
    TextEncoding encoding = TextEncoding::Windows1250;
    bool byteOrderMark = false;
    QString lineEnd = QStringLiteral("\n");

    friend bool operator==(const TextFormat&, const TextFormat&) = default;
};

// A file as a list of lines, with the format it was read in.
struct TextList {
    QStringList lines;
    TextFormat format;
};

// A text file that cannot be read or written; the message names the file and the reason.
class TextFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text lists in files: read as UTF-8 when the bytes are valid UTF-8 (and carry a byte-order mark or at least
// one non-ASCII character), otherwise as Windows-1250; written back in the encoding they had, except that a
// Windows-1250 text holding characters the code page cannot carry, or whose Windows-1250 bytes would happen to
// form valid UTF-8, is written as UTF-8, so nothing is lost or misread.
// Lines end at CR LF, LF or a lone CR; the first line end found sets the style used on writing. Every line is
// written with a line end after it. One UTF-8 byte-order mark is taken off; whatever follows it, a second mark
// included (as U+FEFF), is the text. A UTF-8 text starting with U+FEFF is written with a mark before it, so
// reading gives the U+FEFF back.
namespace TextFile {

// True when bytes are UTF-8 by the rule above.
bool isUtf8(const QByteArray& bytes);

TextList decode(const QByteArray& bytes);

// The bytes of lines in format; *written, when given, receives the format actually used.
QByteArray encode(const QStringList& lines, const TextFormat& format, TextFormat* written = nullptr);

// Throws TextFileError when the file cannot be read.
TextList load(const QString& path);

// Replaces the file as a whole (through a temporary file, so a failure leaves the old file intact). Without a
// format the file keeps the format of the file it replaces, and a new file gets the default format. Returns the
// format written. Throws TextFileError when the file cannot be written.
TextFormat save(const QString& path, const QStringList& lines, const std::optional<TextFormat>& format = std::nullopt);

// Writes bytes to path through a temporary file that replaces it; throws TextFileError naming the file.
void writeAtomically(const QString& path, const QByteArray& bytes);

} // namespace TextFile
