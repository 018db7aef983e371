#include "sqleditor/core/shell/editorsettings.h"

#include "platform/ini/inifile.h"
#include "sqleditor/core/shell/mainwindow.h"

#include <algorithm>

namespace {

const QString kPlSql = QStringLiteral("PL/SQL");

bool endsWithSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

} // namespace

int clampMinTop(int stored, int screenHeight)
{
    const int limit = std::max(0, screenHeight - 110); // never above the screen
    return stored == 0 || stored > limit ? limit : stored;
}

int clampMinLeft(int stored, int screenWidth, int windowWidth)
{
    const int limit = std::max(0, screenWidth - windowWidth - 35); // never left of the screen
    return stored == 0 || stored > limit ? limit : stored;
}

void readStartupSettings(TfmMain& c, const IniFile& ini, const QSize& screen, int windowWidth,
                         const QString& programFolder)
{
    auto text = [&ini](const QString& key, const QString& defaultValue = {}) {
        return ini.readString(kPlSql, key, defaultValue);
    };
    auto number = [&ini](const QString& key) { return ini.readInteger(kPlSql, key, 0); };

    c.CurrentEditInitDir = text(QStringLiteral("CURR_DIR"));
    c.TmpCurrentEditInitDir = c.CurrentEditInitDir;
    c.currentDateFormat = text(QStringLiteral("CURR_DATE_FORMAT"), QStringLiteral("DD.MM.YYYY"));
    c.CurrentPartFile = text(QStringLiteral("CURR_PART_FILE"));
    c.CurrentPartInitDir = text(QStringLiteral("CURR_PART_DIR"));
    c.CurrentMDQInitDir = text(QStringLiteral("CURR_MDQ_DIR"));
    c.CurrentMDQLast = text(QStringLiteral("CURR_MDQ_LAST"));
    c.CurrentCheckInitDir = text(QStringLiteral("CURR_CHECK_DIR"));
    c.CurrentActiveProject = text(QStringLiteral("CURR_PROJECT"));
    c.CurrentActiveType = text(QStringLiteral("CURR_TYPE"));
    c.currentScript = text(QStringLiteral("CURR_SCRIPT"));
    c.currentScriptDir = text(QStringLiteral("CURR_SCRIPT_DIR"));
    c.currentRefreshDir = text(QStringLiteral("CURR_REFRESH_DIR"));
    c.CurrStructureSelected = text(QStringLiteral("CURR_STRU_SELECTED"), QStringLiteral("D"));
    c.CurrentUserIpl = text(QStringLiteral("CURR_USERIPL"));
    c.connUser = text(QStringLiteral("CURR_USER")).toUpper();
    c.connServer = text(QStringLiteral("CURR_SERVER"));
    c.currVerOwner = text(QStringLiteral("VER_OWNER"), c.connUser);
    c.currLastVer = text(QStringLiteral("VER_LAST"));
    c.currVerFile = text(QStringLiteral("VER_FILE"));
    c.currVerType = text(QStringLiteral("VER_TYPE"), QStringLiteral("PROCEDURE,FUNCTION,PACKAGE,PACKAGE BODY,TRIGGER"));
    c.currForceOCI = text(QStringLiteral("CURR_FORCE_OCI"), QStringLiteral("No"));
    c.currLargeRBName = text(QStringLiteral("CURR_LARGERB"), QStringLiteral("LARGERB")).toUpper();
    c.currShrani = ini.readString(QStringLiteral("MONITOR"), QStringLiteral("CURR_SHRANI"), QStringLiteral("N"));
    c.currDescriptor = text(QStringLiteral("CURR_DESCRIPTOR"), QStringLiteral(","));
    c.currMacroFile = text(QStringLiteral("CURR_MACRO_FILE"), QStringLiteral("MIVO_SQL.MCR"));
    c.currEditPLFont = text(QStringLiteral("CURR_EDITPL_FONT"), QStringLiteral("Ms Sans Serif"));
    c.currMinimizedMain = text(QStringLiteral("CURR_MINIMIZED"), QStringLiteral("N"));
    c.currMinTop = clampMinTop(number(QStringLiteral("CURR_MIN_TOP")), screen.height());
    c.currCommentsFile = text(QStringLiteral("CURR_COMMENT_DIR"));
    c.currShowLogType = text(QStringLiteral("CURR_SHOWLOGTYPE"), QStringLiteral("LONG"));
    c.currOwner = text(QStringLiteral("CURR_OWNER"));
    c.currOwnerFile = c.currOwner;
    c.currLoader = text(QStringLiteral("CURR_LOADER"), QStringLiteral("IMP80"));
    c.currLanguage = text(QStringLiteral("CURR_LANGUAGE"), QStringLiteral("ANG"));
    c.currMinLeft = clampMinLeft(number(QStringLiteral("CURR_MIN_LEFT")), screen.width(), windowWidth);
    c.currEditWidth = number(QStringLiteral("CURR_EDIT_WIDTH"));
    c.currEditHeight = number(QStringLiteral("CURR_EDIT_HEIGHT"));
    c.currTARVELODir = ini.readString(QStringLiteral("ALIAS"), QStringLiteral("CURR_TARVELO_DIR"));
    c.currUnicode = text(QStringLiteral("CURR_UNICODE"), QStringLiteral("N")) != QLatin1String("N");
    c.currCharset = text(QStringLiteral("CURR_CHARSET"), QStringLiteral("EASTEUROPE_CHARSET"));
    c.currCubeCompany = text(QStringLiteral("CURR_CUBECOMPANY"));

    if (c.currTARVELODir.isEmpty())
        c.currTARVELODir = programFolder;
    if (c.currCommentsFile.isEmpty())
        c.currCommentsFile = programFolder;
    else if (!endsWithSeparator(c.currCommentsFile))
        c.currCommentsFile += QLatin1Char('/');
}
