#include "monitor/users/userfile.h"

#include "common/sqlname.h"
#include "platform/text/textfile.h"

#include <QLatin1Char>

namespace userfile {

namespace {

const QString kRuleKey = QStringLiteral("RULE");
const QString kDefaultKey = QStringLiteral("DEFAULT TS");
const QString kTemporaryKey = QStringLiteral("TEMPORARY TS");

QString nameProblem(const QString& what, const QString& name)
{
    return simpleSqlNameMessage(what, name);
}

// A checked name, or the problem in `problem`.
std::optional<QString> checkedName(const QString& what, const QString& text, QString& problem)
{
    // Checked as the server takes it: in capitals, which can change a letter (a "ǰ" becomes "J" and a
    // combining mark).
    const QString typed = text.trimmed();
    const QString name = typed.toUpper();
    if (!isSimpleSqlName(name)) {
        problem = nameProblem(what, typed);
        return std::nullopt;
    }
    return name;
}

QString tooLong(const QString& what)
{
    return QStringLiteral("%1 is longer than %2 characters.").arg(what).arg(kMaxValueLength);
}

} // namespace

ReadResult read(const QStringList& lines)
{
    ReadResult result;
    auto refuse = [&result](int line, const QString& text) {
        result.problem = {line, text};
        return result;
    };
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (lines[index].contains(QChar(0)))
            return refuse(int(index) + 1, QStringLiteral("The line holds a NUL character; the file is not a text "
                                                         "file in Windows-1250 or UTF-8."));
    }
    const qsizetype usersLine = lines.indexOf(kUsersLine);
    if (usersLine < 0)
        return refuse(0, QStringLiteral("The file has no line \"%1\".").arg(kUsersLine));

    ImportFile file;
    QString problem;
    for (qsizetype index = 0; index < usersLine; ++index) {
        const QString& line = lines[index];
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        const int number = int(index) + 1;
        if (key != kRuleKey && key != kDefaultKey && key != kTemporaryKey)
            continue;
        if (value.size() > kMaxValueLength)
            return refuse(number, tooLong(QStringLiteral("The value of %1").arg(key)));
        if (key == kRuleKey) {
            QStringList roles;
            for (const QString& role : value.split(QLatin1Char(','))) {
                const std::optional<QString> name = checkedName(QStringLiteral("Role"), role, problem);
                if (!name)
                    return refuse(number, problem);
                roles.append(*name);
            }
            file.roles = roles;
        } else {
            const std::optional<QString> name = checkedName(QStringLiteral("Tablespace"), value, problem);
            if (!name)
                return refuse(number, problem);
            (key == kDefaultKey ? file.defaultTablespace : file.temporaryTablespace) = *name;
        }
    }

    for (qsizetype index = usersLine + 1; index < lines.size(); ++index) {
        const QString& line = lines[index];
        const int number = int(index) + 1;
        if (line.trimmed().isEmpty())
            continue;
        ImportUser user;
        user.line = number;
        const qsizetype slash = line.indexOf(QLatin1Char('/'));
        const std::optional<QString> name =
            checkedName(QStringLiteral("User"), slash < 0 ? line : line.left(slash), problem);
        if (!name)
            return refuse(number, problem);
        user.name = *name;
        if (slash >= 0) {
            const qsizetype second = line.indexOf(QLatin1Char('/'), slash + 1);
            user.password = (second < 0 ? line.mid(slash + 1) : line.mid(slash + 1, second - slash - 1)).trimmed();
            if (second < 0 && user.password.size() > kMaxValueLength)
                return refuse(number, tooLong(QStringLiteral("The password")));
            if (user.password.contains(QLatin1Char('"')))
                return refuse(number, QStringLiteral("The password holds a double quotation mark (\")."));
        }
        file.users.append(user);
    }
    result.file = file;
    return result;
}

QStringList write(const ImportFile& file)
{
    QStringList lines = {kRuleKey + QStringLiteral(" : ") + file.roles.join(QLatin1Char(',')),
                         kDefaultKey + QStringLiteral(" : ") + file.defaultTablespace,
                         kTemporaryKey + QStringLiteral(" : ") + file.temporaryTablespace, kUsersLine};
    for (const ImportUser& user : file.users) {
        QString line = user.name;
        if (!user.password.isEmpty())
            line += QLatin1Char('/') + user.password;
        // Only a second "/" keeps a long password whole.
        if (user.password.size() > kMaxValueLength)
            line += QLatin1Char('/');
        lines.append(line);
    }
    return lines;
}

void saveExport(const QString& path, const QStringList& names)
{
    TextFormat format;
    format.lineEnd = QStringLiteral("\r\n");
    TextFile::save(path, names, format);
}

QString defaultPassword(const QString& name)
{
    return name.toLower() + QLatin1Char('#') + QString::number(name.size());
}

QString problemMessage(const QString& fileName, const FileProblem& problem)
{
    const QString where = problem.line > 0 ? QStringLiteral("%1, line %2").arg(fileName).arg(problem.line)
                                           : fileName;
    return QStringLiteral("No user is imported from %1: %2").arg(where, problem.text);
}

} // namespace userfile
