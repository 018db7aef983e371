#include "sqleditor/core/projects/projectfiles.h"

#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using projects::DirectoryMap;

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(DirectoryMapTest, KeysAndFoldersBothWays)
{
    const DirectoryMap map = DirectoryMap::fromRows({{"#src", "#DRIVE\\plsql"},
                                                     {"#DRIVE", "c:"},
                                                     {"#Abs", "/opt/Src"},
                                                     {"#SRC", "/shadowed"}});
    EXPECT_EQ(map.root(), "C:");
    struct Case {
        QString fileDir;
        QString folder;
        bool unknown;
    };
    const QList<Case> folders = {
        {"#SRC", "C:\\PLSQL", false},  // the drive given in front, the first of two equal keys
        {"#src", "C:\\PLSQL", false},
        {"#ABS", "/OPT/SRC", false},
        {"/home/dba/x", "/HOME/DBA/X", false},
        {"#NOWHERE", "#NOWHERE", true},
        {"", "", false},
    };
    for (const Case& c : folders) {
        EXPECT_EQ(map.pretvoriDirektorij(c.fileDir), c.folder) << c.fileDir.toStdString();
        EXPECT_EQ(map.unknownKey(c.fileDir), c.unknown) << c.fileDir.toStdString();
    }
    const QList<QPair<QString, QString>> keys = {
        {"c:\\plsql", "#SRC"}, {"C:/PLSQL/", "#SRC"}, {"/opt/src", "#ABS"}, {"/shadowed", "#SRC"}, {"/elsewhere", "/ELSEWHERE"}};
    for (const auto& [folder, key] : keys)
        EXPECT_EQ(map.directoryKey(folder), key) << folder.toStdString();
}

TEST(DirectoryMapTest, EveryKeyIsKeptBeyondAHundred)
{
    QList<projects::DirectoryRow> rows;
    for (int i = 1; i <= 150; ++i)
        rows.append({QString("#K%1").arg(i), QString("/src/k%1").arg(i)});
    const DirectoryMap map = DirectoryMap::fromRows(rows);
    EXPECT_EQ(map.size(), 150);
    EXPECT_EQ(map.pretvoriDirektorij("#K150"), "/SRC/K150");
    EXPECT_EQ(map.directoryKey("/src/k101"), "#K101");
}

TEST(ChosenFileTest, FolderAndNameWithoutExtension)
{
    struct Case {
        QString path;
        int last;
        QString folder;
        QString name;
    };
    const QString longName = QString(120, 'a') + ".sql";
    const QList<Case> cases = {
        {"c:\\src\\PckBill.sql", 7, "c:\\src", "PckBill"},
        {"/home/dba/src/P_Ok.SQL", 14, "/home/dba/src", "P_Ok"},
        {"/mixed\\style/x.sql", 13, "/mixed\\style", "x"},
        {"plain.sql", -1, "", "plain"},
        {"/src/" + longName, 5, "/src", QString(96, 'a')},  // cut to 100, then the last four dropped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(projects::desnaPozicija(c.path), c.last) << c.path.toStdString();
        const projects::ChosenFile file = projects::splitChosenFile(c.path);
        EXPECT_EQ(file.folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(file.name, c.name) << c.path.toStdString();
    }
}

// The rows keep upper-cased folders written with "\" or "/"; the files are found whatever their case.
TEST(RowFileTest, PathsAreFoundIgnoringCase)
{
    QTemporaryDir root;
    const QString base = root.path();
    write(base + "/Src/PlSql/PckBill.sql", "x\n");
    write(base + "/Src/PlSql/p_ok.Sql", "x\n");
    write(base + "/c/Proj/Old.sql", "x\n");
    qputenv("MIVO_C_DIR", (base + "/c").toUtf8());
    const DirectoryMap map = DirectoryMap::fromRows({{"#DRIVE", base}, {"#SRC", "#DRIVE\\SRC\\PLSQL"}, {"#FWD", "#DRIVE/src/plsql"}});
    struct Case {
        QString fileDir;
        QString name;
        QString found;
    };
    const QList<Case> cases = {
        {"#SRC", "PCKBILL", base + "/Src/PlSql/PckBill.sql"},
        {"#src", "PckBill", base + "/Src/PlSql/PckBill.sql"},
        {"#FWD", "P_OK", base + "/Src/PlSql/p_ok.Sql"},
        {base.toUpper() + "\\SRC\\PLSQL\\", "PCKBILL", base + "/Src/PlSql/PckBill.sql"},
        {"C:\\PROJ", "OLD", base + "/c/Proj/Old.sql"},  // an old drive folder, mapped
    };
    for (const Case& c : cases) {
        const projects::RowFile file = projects::rowFile(map, c.fileDir, c.name);
        EXPECT_EQ(file.path, c.found) << c.fileDir.toStdString();
        EXPECT_FALSE(file.unknownKey);
    }
    EXPECT_TRUE(projects::rowFile(map, "#LOST", "PCKBILL").unknownKey);
    qunsetenv("MIVO_C_DIR");
}

TEST(RowFileTest, MissingOrBinaryFilesSayWhy)
{
    QTemporaryDir root;
    write(root.filePath("text.sql"), "create or replace procedure p is\r\nbegin null; end;\r\n/\r\n");
    write(root.filePath("binary.sql"), QByteArray("MZ\x90\0\x03\0\0\0", 8));
    EXPECT_EQ(projects::loadProjectFile(root.filePath("text.sql")),
              QStringList({"create or replace procedure p is", "begin null; end;", "/"}));
    const QList<QPair<QString, QString>> bad = {{root.filePath("missing.sql"), "does not exist"},
                                                {root.filePath("binary.sql"), "is not a text file"},
                                                {root.path(), "does not exist"}};
    for (const auto& [path, reason] : bad) {
        try {
            projects::loadProjectFile(path);
            ADD_FAILURE() << path.toStdString();
        } catch (const TextFileError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(reason)) << error.what();
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
        }
    }
}

TEST(ScriptRulesTest, OneTypeOrAllOnceAndTheScriptFile)
{
    EXPECT_EQ(projects::scriptType(""), "ALL");
    EXPECT_EQ(projects::scriptType(" package "), "PACKAGE");
    EXPECT_EQ(projects::scriptFilePathIn("/out", "ALLPL"), "/out/ALLPL.SQL");
    EXPECT_EQ(projects::scriptFilePathIn("/out/", "ALLPL"), "/out/ALLPL.SQL");
    for (const auto& [position, built] : QList<QPair<int, bool>>{{-100, false}, {-99, true}, {0, true}, {99, true}, {100, false}, {-1000, false}})
        EXPECT_EQ(projects::buildsPosition(position), built) << position;
}

} // namespace
