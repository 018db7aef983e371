#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The user import file: header lines "<key> : <value>" up to the line "UPORABNIKI", then one user a line,
// "<user>", "<user>/<password>" or "<user>/<password>/<anything>". The export file is one user name a line.
namespace userfile {

inline const QString kUsersLine = QStringLiteral("UPORABNIKI");
inline const QString kDefaultRoles = QStringLiteral("CONNECT,PLV");
inline const QString kDefaultTablespace = QStringLiteral("VESK_PR");
inline const QString kTemporaryTablespace = QStringLiteral("VESK_TEMP");
// The longest header value and password without a second "/".
inline constexpr int kMaxValueLength = 100;

struct ImportUser {
    int line = 0;     // 1-based line of the file
    QString name;     // a simple SQL name, upper-cased
    QString password; // empty: the default password of the name
    friend bool operator==(const ImportUser&, const ImportUser&) = default;
};

// What an import file asks for; names are checked and upper-cased, so they go into statements as they are.
struct ImportFile {
    QStringList roles = kDefaultRoles.split(QLatin1Char(','));
    QString defaultTablespace = kDefaultTablespace;
    QString temporaryTablespace = kTemporaryTablespace;
    QList<ImportUser> users;
    friend bool operator==(const ImportFile&, const ImportFile&) = default;
};

// Why a file is refused: the 1-based line (0 for the file as a whole) and what is wrong with it.
struct FileProblem {
    int line = 0;
    QString text;
};

struct ReadResult {
    std::optional<ImportFile> file;
    FileProblem problem;
};

// Reads and checks the whole file: a file without the line "UPORABNIKI", a value or password longer than
// 100 characters, a name that is not a simple SQL name, a password holding a double quotation mark, or a line
// holding a NUL character is refused, naming the line, and nothing of it is used.
ReadResult read(const QStringList& lines);

// The file in its canonical form: the three header keys, "UPORABNIKI", then "<user>" or "<user>/<password>".
QStringList write(const ImportFile& file);

// Writes the export file: the names one a line with CR LF, in Windows-1250 (UTF-8 when a name needs it),
// replacing the file as a whole. Throws TextFileError naming the file when it cannot be written; the old file
// is then left as it was.
void saveExport(const QString& path, const QStringList& names);

// The password of a user line without one, derived from the name.
QString defaultPassword(const QString& name);

// The message for a refused file named `fileName`.
QString problemMessage(const QString& fileName, const FileProblem& problem);

} // namespace userfile
