#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The editor's batch command list: built from the program's command line, one command per line, and split
// line by line into a command and up to three parameters.

// One line of the command list after splitting.
struct BatchLine {
    QString command;  // upper case
    QString p1;       // parameters: trimmed, upper case, empty when absent
    QString p2;
    QString p3;
};

// How the parameters of a split line are given back: upper-cased as the language reads them, or in the letter
// case typed (for parameters that name files and folders).
enum class ParameterCase { Upper, AsTyped };

// Splits a command line: the command is the text before the first blank; each parameter is the text up to
// the next blank, or, when it begins with a double quote, the text up to the closing quote (blanks kept).
BatchLine splitBatchLine(const QString& line, ParameterCase parameterCase = ParameterCase::Upper);

// The second parameter of a CONNECT line, read as a password code.
struct PasswordCode {
    bool audit = false;  // "A" or "A" plus one character requests audit mode
    QString code;        // what remains after the audit prefix
};
PasswordCode parsePasswordCode(const QString& parameter);

// True for a non-empty part of "12345XY" ("1", "12", "XY", ...).
bool isPasswordCode(const QString& code);

// The built-in password of the codes "1" to "5"; empty for any other code.
QString builtInPassword(const QString& code);

// Reads a command file into lines; nullopt when the file cannot be read.
using CommandFileReader = std::function<std::optional<QStringList>(const QString& fileName)>;

// True when the first parameter names a command file ("@name").
bool isCommandFileForm(const QStringList& arguments);

// The command file named by the first parameter: everything after the "@".
QString commandFileName(const QStringList& arguments);

// True when the command file's name begins with "MU_": one run per hosted installation.
bool isHostingRun(const QStringList& arguments);

// The command list of the program's parameters: the lines of the command file ("@name"; an unreadable file
// gives an empty list), or one line of the parameters separated by single blanks, prefixed with "CONNECT "
// when the second parameter is a password code.
QStringList buildCommandList(const QStringList& arguments, const CommandFileReader& readFile);

// The values the start-up pass over the command list reads and sets.
struct StartupLogon {
    QString connUser;
    QString connPassword;
    QString connPasswordUtil;
    QString connServer;
    QString currLanguage;
    bool pAutoG = false;
    bool p_ScriptAudit = false;
    bool bSaveLoginData = false;
    bool bUseLoginData = false;
    bool bClearLoginData = false;
    bool bHaveToSaveLoginData = false;
};

// What the start-up pass needs from outside: the password store and the stored login data.
struct StartupServices {
    std::function<QString(const QString& user, const QString& server)> storedPassword;
    std::function<void(StartupLogon& logon)> readLoginData;
};

// Applies a password code of a CONNECT line to the logon values. `startupLine` is true for the CONNECT
// line applied at start-up, where any other code is the password itself.
void applyPasswordCode(const QString& parameter, bool startupLine, StartupLogon& logon, const StartupServices& services);

// The start-up pass: the login-data and language commands, and the first CONNECT line (its empty
// parameters filled from the program's parameters 2 to 4 in the command-file form).
void applyStartupCommands(const QStringList& commandList, const QStringList& arguments, StartupLogon& logon,
                          const StartupServices& services);

// True when "vecInstalacij" marks `database` as hosting several installations: the first line that begins
// with the database name decides, and it marks the database when it contains "TRUE".
bool hostsSeveralInstallations(const QStringList& markerLines, const QString& database);
