#include "monitor/shell/monitorcontext.h"

#include "common/kript.h"
#include "common/serverversion.h"
#include "platform/ini/inifile.h"

#include <QStringList>

namespace {

const QString kSection = QStringLiteral("MONITOR");

} // namespace

void MonitorContext::setOracleVersion(const QString& compatible)
{
    const ServerVersion version = parseVersionText(compatible);
    OracleVersionAll = version.all;
    OracleVersion = version.major;
    oracleVersionDod = version.minor.toUpper();
}

void MonitorContext::setUnknownOracleVersion()
{
    OracleVersionAll = QStringLiteral("8.xxx");
    OracleVersion = QStringLiteral("8");
    oracleVersionDod = QStringLiteral("0");
}

namespace monitorsettings {

void read(const IniFile& file, MonitorContext& c)
{
    const auto value = [&file](const char* key, const QString& fallback = {}) {
        return file.readString(kSection, QString::fromLatin1(key), fallback);
    };
    c.currServer = value("CURR_SERVER");
    c.currShrani = value("CURR_SHRANI", kDefaultShrani);
    c.currUser = value("CURR_USER");
    if (c.currShrani == kSavedPassword)
        c.currPassword = TKript::vzemiGeslo(c.currServer, c.currUser);
    c.currRole = value("CURR_ROLE");
    c.currBaseUser = value("CURR_BASE_USER");
    c.currMonInitDir = value("CURR_MON_DIR");
    c.currMonPix = value("CURR_MON_PIX");
    c.currMonInitFile = value("CURR_MON_FILE");
    c.currTraceDisk = value("CURR_TRACE_DISK");
    c.currTraceDir = value("CURR_TRACE_DIR");
    c.currTkprofDir = value("CURR_TKPROF_TMP", kDefaultTkprofOutput);
    c.currTkprofRecord = value("CURR_TKPROF_RECORD", kDefaultTkprofRecord);
    c.currTkprofSort = value("CURR_TKPROF_SORT");
    c.currTkprofEXE = value("CURR_TKPROF_EXE", kDefaultTkprofProgram);
    c.currDir = value("CURR_DIR");
    c.currStat = value("CURR_STAT");
    c.currSessionOrder = value("CURR_SESSION_ORDER", kDefaultSessionOrder);
}

void write(IniFile& file, const MonitorContext& c)
{
    const auto put = [&file](const char* key, const QString& text) {
        file.writeString(kSection, QString::fromLatin1(key), text);
    };
    put("CURR_USER", c.currUser);
    put("CURR_SHRANI", c.currShrani);
    put("CURR_PASSWORD", QStringLiteral("xxxxx"));
    put("CURR_BASE_USER", c.currBaseUser);
    put("CURR_ROLE", c.currRole);
    put("CURR_SERVER", c.currServer);
    put("CURR_MON_DIR", c.currMonInitDir);
    put("CURR_MON_FILE", c.currMonInitFile);
    put("CURR_MON_PIX", c.currMonPix);
    put("CURR_TRACE_DISK", c.currTraceDisk);
    put("CURR_TRACE_DIR", c.currTraceDir);
    put("CURR_TKPROF_TMP", c.currTkprofDir);
    put("CURR_TKPROF_RECORD", c.currTkprofRecord);
    put("CURR_TKPROF_SORT", c.currTkprofSort);
    put("CURR_TKPROF_EXE", c.currTkprofEXE);
    put("CURR_SESSION_ORDER", c.currSessionOrder);
    put("CURR_STAT", c.currStat);
    // The selection file is looked for in this folder after a restart, so the folder goes with it.
    put("CURR_DIR", c.currDir);
}

} // namespace monitorsettings

void splitFileName(const QString& niz, QString& fileName, QString& fileDir)
{
    const qsizetype at = std::max(niz.lastIndexOf(QLatin1Char('/')), niz.lastIndexOf(QLatin1Char('\\')));
    fileName = niz.mid(at + 1);
    fileDir = niz.left(at + 1);
}

bool seesStoredPasswords(const QString& user)
{
    static const QStringList owners = {QStringLiteral("VESK"), QStringLiteral("MIVO_UTIL")};
    return owners.contains(user.trimmed(), Qt::CaseInsensitive);
}
