#pragma once

#include <QString>

class IniFile;

// The monitor program's context as the windows read it: the logon, the settings of section MONITOR of
// "MONITOR.INI", the server version and the debug switch. The main frame carries it (fmMonitor).
struct MonitorContext {
    QString currUser;         // user of the logon
    QString logUser;          // user name typed at the last accepted logon
    QString currPassword;     // password of the logon
    QString currServer;       // database (alias) of the logon
    QString currShrani;       // "ECM1": the password is saved; "N": not
    QString currRole;
    QString currBaseUser;
    QString currSessionOrder; // ORDER BY of the session list
    QString currTraceDisk;
    QString currTraceDir;
    QString currTkprofDir;    // output file of the trace formatter
    QString currTkprofRecord;
    QString currTkprofSort;
    QString currTkprofEXE;
    QString currMonInitDir;
    QString currMonInitFile;
    QString currMonPix;
    QString currDir;          // folder of statistics selection files
    QString currStat;         // current statistics selection file
    QString currSQLVersion = QStringLiteral("MIVEXE33.SQL");
    QString currFormCaption;
    QString OracleVersionAll; // the whole "compatible" value
    QString OracleVersion;    // its major version: the text before the first full stop
    QString oracleVersionDod; // the component after it, upper-cased
    bool debugFlag = false;
    bool prvicNaFormi = true;
    bool lBackupForce = false;

    // Takes the server version from a "compatible" value.
    void setOracleVersion(const QString& compatible);
    // The version assumed when it cannot be read: "8.xxx", "8", "0".
    void setUnknownOracleVersion();
};

namespace monitorsettings {

// Section MONITOR: read in the order CURR_SERVER, CURR_SHRANI, CURR_USER, the saved password of that user
// on that server (only when CURR_SHRANI is exactly "ECM1"), then the other keys, with their defaults.
void read(const IniFile& file, MonitorContext& context);

// Writes section MONITOR from the context, CURR_PASSWORD always as "xxxxx".
void write(IniFile& file, const MonitorContext& context);

// Defaults of the keys that have one.
inline const QString kDefaultShrani = QStringLiteral("N");
inline const QString kDefaultTkprofOutput = QStringLiteral("/tmp/tkprof.prf");
inline const QString kDefaultTkprofRecord = QStringLiteral("/tmp/tk_rec.prf");
inline const QString kDefaultTkprofProgram = QStringLiteral("tkprof");
inline const QString kDefaultSessionOrder = QStringLiteral("SID");
inline const QString kSavedPassword = QStringLiteral("ECM1");

} // namespace monitorsettings

// Splits a full file name at its last "/" or "\": the name after it, and the folder up to and including it.
// Without a separator the name is the whole text and the folder is empty.
void splitFileName(const QString& niz, QString& fileName, QString& fileDir);

// Whether a user may open the stored passwords window: the tool's owner schemas VESK and MIVO_UTIL.
bool seesStoredPasswords(const QString& user);
