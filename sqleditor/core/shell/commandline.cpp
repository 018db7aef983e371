#include "sqleditor/core/shell/commandline.h"

namespace {

const QString kPasswordCodes = QStringLiteral("12345XY");

// Takes the next parameter off the front of `rest` and leaves `rest` after its delimiter.
QString takeParameter(QString& rest, ParameterCase parameterCase)
{
    QString parameter;
    if (rest.startsWith(QLatin1Char('"'))) {
        const QString quoted = rest.mid(1);
        const qsizetype end = quoted.indexOf(QLatin1Char('"'));
        parameter = end < 0 ? quoted : quoted.left(end);
        rest = end < 0 ? QString() : quoted.mid(end + 1);
    } else {
        const qsizetype end = rest.indexOf(QLatin1Char(' '));
        parameter = end < 0 ? rest : rest.left(end);
        rest = end < 0 ? QString() : rest.mid(end + 1);
    }
    while (!rest.isEmpty() && rest.front().isSpace())
        rest.remove(0, 1);
    return parameterCase == ParameterCase::Upper ? parameter.trimmed().toUpper() : parameter.trimmed();
}

QString argument(const QStringList& arguments, int index)
{
    return index < arguments.size() ? arguments.at(index) : QString();
}

} // namespace

BatchLine splitBatchLine(const QString& line, ParameterCase parameterCase)
{
    const QString padded = line + QLatin1Char(' ');
    const qsizetype blank = padded.indexOf(QLatin1Char(' '));
    BatchLine result;
    result.command = padded.left(blank).trimmed().toUpper();
    QString rest = padded.mid(blank + 1);
    while (!rest.isEmpty() && rest.front().isSpace())
        rest.remove(0, 1);
    QString* parameters[] = {&result.p1, &result.p2, &result.p3};
    for (QString* parameter : parameters) {
        if (rest.isEmpty())
            break;
        *parameter = takeParameter(rest, parameterCase);
    }
    return result;
}

PasswordCode parsePasswordCode(const QString& parameter)
{
    PasswordCode result;
    result.code = parameter;
    if (parameter.startsWith(QLatin1Char('A')) && parameter.size() <= 2) {
        result.audit = true;
        result.code = parameter.mid(1);
    }
    return result;
}

bool isPasswordCode(const QString& code)
{
    return !code.isEmpty() && kPasswordCodes.contains(code);
}

QString builtInPassword(const QString& code)
{
    static const QStringList passwords = {QStringLiteral("PELIK71"), QStringLiteral("SOBRA64"),
                                          QStringLiteral("KOLT5839"), QStringLiteral("VUNE7316"),
                                          QStringLiteral("PRESKOVAL48")};
    bool ok = false;
    const int number = code.size() == 1 ? code.toInt(&ok) : 0;
    return ok && number >= 1 && number <= passwords.size() ? passwords.at(number - 1) : QString();
}

bool isCommandFileForm(const QStringList& arguments)
{
    return argument(arguments, 0).startsWith(QLatin1Char('@'));
}

QString commandFileName(const QStringList& arguments)
{
    return isCommandFileForm(arguments) ? arguments.at(0).mid(1) : QString();
}

bool isHostingRun(const QStringList& arguments)
{
    return argument(arguments, 0).left(4).toUpper() == QLatin1String("@MU_");
}

QStringList buildCommandList(const QStringList& arguments, const CommandFileReader& readFile)
{
    if (arguments.isEmpty())
        return {};
    if (isCommandFileForm(arguments))
        return readFile(commandFileName(arguments)).value_or(QStringList());
    const QString line = arguments.mid(0, 4).join(QLatin1Char(' '));
    if (isPasswordCode(argument(arguments, 1)))
        return {QStringLiteral("CONNECT ") + line};
    return {line};
}

void applyPasswordCode(const QString& parameter, bool startupLine, StartupLogon& logon, const StartupServices& services)
{
    const PasswordCode parsed = parsePasswordCode(parameter);
    logon.p_ScriptAudit = parsed.audit;
    const QString& code = parsed.code;
    if (isPasswordCode(code)) {
        logon.connPassword = services.storedPassword ? services.storedPassword(logon.connUser, logon.connServer)
                                                     : QString();
        QString stored = logon.connPassword;
        while (!stored.isEmpty() && stored.front() == QLatin1Char(' '))
            stored.remove(0, 1);
        if (!stored.isEmpty())
            return;
        if (!builtInPassword(code).isEmpty()) {
            logon.connPassword = builtInPassword(code);
            logon.connPasswordUtil = logon.connPassword;
        } else if (code == QLatin1String("Y")) {
            logon.connPassword = logon.connPasswordUtil;
        }
        return;
    }
    if (code.isEmpty()) {
        if (logon.bSaveLoginData)
            logon.bHaveToSaveLoginData = true;
        if (logon.bUseLoginData && services.readLoginData)
            services.readLoginData(logon);
        return;
    }
    if (startupLine) {
        logon.connPassword = code;
        logon.connPasswordUtil = code;
    }
}

void applyStartupCommands(const QStringList& commandList, const QStringList& arguments, StartupLogon& logon,
                          const StartupServices& services)
{
    logon.pAutoG = false;
    bool connectSeen = false;
    for (const QString& text : commandList) {
        BatchLine line = splitBatchLine(text);
        if (line.command == QLatin1String("SAVELOGINDATA")) {
            logon.bSaveLoginData = true;
        } else if (line.command == QLatin1String("USELOGINDATA")) {
            logon.bUseLoginData = true;
        } else if (line.command == QLatin1String("CLEARLOGINDATA")) {
            logon.bClearLoginData = true;
        } else if (line.command == QLatin1String("LANGUAGE")) {
            logon.currLanguage = line.p1;
        } else if (line.command == QLatin1String("CONNECT") && !connectSeen) {
            connectSeen = true;
            if (isCommandFileForm(arguments)) {
                QString* parameters[] = {&line.p1, &line.p2, &line.p3};
                for (int i = 0; i < 3; ++i) {
                    if (parameters[i]->isEmpty() && !argument(arguments, i + 1).isEmpty())
                        *parameters[i] = argument(arguments, i + 1);
                }
            }
            if (!line.p1.isEmpty())
                logon.connUser = line.p1.toUpper();
            if (!line.p2.isEmpty())
                logon.connServer = line.p3;
            applyPasswordCode(line.p2, true, logon, services);
            logon.pAutoG = true;
        }
    }
}

bool hostsSeveralInstallations(const QStringList& markerLines, const QString& database)
{
    for (const QString& line : markerLines) {
        if (line.left(database.size()).compare(database, Qt::CaseInsensitive) == 0)
            return line.toUpper().contains(QLatin1String("TRUE"));
    }
    return false;
}
