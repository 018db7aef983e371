// The users window's panel of the user import/export file.
#include "monitor/users/admin.h"

#include "common/prompts.h"
#include "common/windowwait.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/users/userfile.h"
#include "platform/oracle/backgroundrun.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"

#include <QLineEdit>
#include <QRadioButton>

// State of one import, held by shared_ptr because the callbacks that carry it from line to line
// run after importUsers has returned. `next` indexes file.users, while `failed` holds line numbers
// of the file.
struct TfmAdmin::ImportRun {
    QString fileName;
    userfile::ImportFile file;
    QString clause;
    int next = 0;       // the user imported next
    QStringList failed; // lines whose statements failed
};

void TfmAdmin::spStartClick()
{
    // The window's session runs one statement at a time, so neither an export nor an import starts
    // while one is running.
    if (paWait->running())
        return;
    const QString fileName = edImpExp->text().trimmed();
    if (fileName.isEmpty()) {
        fmMonitor.prompts().information(this, QStringLiteral("File name is empty !"));
        return;
    }
    if (rbExport->isChecked())
        exportUsers(fileName);
    else
        importUsers(fileName);
}

void TfmAdmin::exportUsers(const QString& fileName)
{
    // With no more rows to fetch, the open list is already complete and is written at once,
    // without another query.
    if (quUpor->active() && !quUpor->canFetchMore()) {
        writeExport(fileName);
        return;
    }
    // Every listed user is exported: the list is read again with all its rows.
    const auto write = [this, fileName] { writeExport(fileName); };
    fmMonitor.prompts().reportErrors(this, [&] {
        if (quUpor->active())
            openUsers(true, write);
        else
            refreshList(true, write);
    });
}

void TfmAdmin::writeExport(const QString& fileName)
{
    QStringList names;
    for (int row = 0; row < quUpor->recordCount(); ++row)
        names.append(quUpor->recordValue(row, quUpor->fieldByName(QStringLiteral("USERNAME"))->index()).toString());
    try {
        userfile::saveExport(fileName, names);
    } catch (const TextFileError& error) {
        fmMonitor.prompts().error(this, QString::fromUtf8(error.what()));
        return;
    }
    fmMonitor.prompts().information(this, QStringLiteral("Users are exported into file : ") + fileName +
                                              QStringLiteral(" !"));
}

// The file is read and checked as a whole before the first statement runs, so a file that cannot
// be loaded or parsed leaves the database unchanged.
void TfmAdmin::importUsers(const QString& fileName)
{
    userfile::ReadResult read;
    try {
        read = userfile::read(TextFile::load(fileName).lines);
    } catch (const TextFileError& error) {
        fmMonitor.prompts().error(this, QString::fromUtf8(error.what()));
        return;
    }
    if (!read.file) {
        fmMonitor.prompts().error(this, userfile::problemMessage(fileName, read.problem));
        return;
    }
    auto run = std::make_shared<ImportRun>();
    run->fileName = fileName;
    run->file = *read.file;
    // Built once, since the file's tablespaces apply to each user it lists.
    run->clause = userddl::tablespaceClause(run->file.defaultTablespace, run->file.temporaryTablespace);
    fmMonitor.prompts().reportErrors(this, [&] { importNext(run); });
}

// Each user is created, then given the file's roles; a failure is shown and the import goes on with the next
// line. A break or a lost connection ends it, naming the line it stopped at.
void TfmAdmin::importNext(std::shared_ptr<ImportRun> run)
{
    // Also reached at once when the file lists no users. The list is read again before the
    // message, so that it can show the new users.
    if (run->next >= run->file.users.size()) {
        refreshList(false, [this, run] {
            if (run->failed.isEmpty())
                fmMonitor.prompts().information(this, QStringLiteral("Users are imported"));
            else
                fmMonitor.prompts().information(this, QStringLiteral("Users are imported, except those of lines %1 of %2.")
                                                          .arg(run->failed.join(QStringLiteral(", ")), run->fileName));
        });
        return;
    }
    const userfile::ImportUser& user = run->file.users.at(run->next);
    // An empty password in the file is replaced by one derived from the user name, and createUser
    // is told so through `byDefault`.
    const bool byDefault = user.password.isEmpty();
    const QString password = byDefault ? userfile::defaultPassword(user.name) : user.password;
    const int line = user.line;
    const QString name = user.name;
    // Handed to both statements as their `ended` callback. It does not call importNext, so the
    // chain stops here and the remaining users are left untouched.
    const auto stopped = [this, run, line](bool broken) {
        fmMonitor.prompts().error(
            this, (broken ? QStringLiteral("The import was broken at line %1 of %2; the lines after it are not imported.")
                          : QStringLiteral("The connection to the database was lost at line %1 of %2; the lines after "
                                           "it are not imported."))
                      .arg(line)
                      .arg(run->fileName));
    };
    const auto nextLine = [this, run, line](bool worked) {
        if (!worked)
            run->failed.append(QString::number(line));
        ++run->next;
        importNext(run);
    };
    RunStatement({userddl::createUser(name, password, run->clause, byDefault), QStringLiteral("USER EXISTS or CHECK RIGHTS")},
                 [this, run, name, nextLine, stopped](bool created) {
                     // Without the user there is nobody to grant to, so the grant is skipped and
                     // the line is recorded as failed.
                     if (!created) {
                         nextLine(false);
                         return;
                     }
                     // A failed grant also puts the line into `failed`, although the user created
                     // just before remains in the database.
                     RunStatement({userddl::grant(run->file.roles, name), QStringLiteral("MANJKA DOVOLJENE ZA DODAJANJE GRUP!")},
                                  nextLine, stopped);
                 },
                 stopped);
}
