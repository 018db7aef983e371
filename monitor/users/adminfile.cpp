// The users window's panel of the user import/export file.
#include "monitor/users/admin.h"

#include "common/prompts.h"
#include "monitor/shell/monitorwindow.h"
#include "monitor/users/userfile.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"

#include <QLineEdit>
#include <QRadioButton>

void TfmAdmin::spStartClick()
{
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
    QStringList names;
    try {
        if (!quUpor->active())
            btSQLRefreshClick();
        quUpor->fetchAll();
        const oracle::Field* name = quUpor->fieldByName(QStringLiteral("USERNAME"));
        for (quUpor->first(); !quUpor->eof(); quUpor->next())
            names.append(name->asString());
        quUpor->first();
        userfile::saveExport(fileName, names);
    } catch (const TextFileError& error) {
        fmMonitor.prompts().error(this, QString::fromUtf8(error.what()));
        return;
    } catch (const oracle::OracleError& error) {
        fmMonitor.prompts().error(this, error.text());
        return;
    }
    fmMonitor.prompts().information(this, QStringLiteral("Users are exported into file : ") + fileName +
                                              QStringLiteral(" !"));
}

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
    const userfile::ImportFile& file = *read.file;
    const QString clause = userddl::tablespaceClause(file.defaultTablespace, file.temporaryTablespace);
    QStringList failed;
    for (const userfile::ImportUser& user : file.users) {
        const bool byDefault = user.password.isEmpty();
        const QString password = byDefault ? userfile::defaultPassword(user.name) : user.password;
        bool ok = RunStatement(userddl::createUser(user.name, password, clause, byDefault),
                               QStringLiteral("USER EXISTS or CHECK RIGHTS"));
        if (ok)
            ok = RunStatement(userddl::grant(file.roles, user.name),
                              QStringLiteral("MANJKA DOVOLJENE ZA DODAJANJE GRUP!"));
        if (!fmMonitor.osOracle->connected()) {
            fmMonitor.prompts().error(
                this, QStringLiteral("The connection to the database was lost at line %1 of %2; the lines after it "
                                     "are not imported.")
                          .arg(user.line)
                          .arg(fileName));
            return;
        }
        if (!ok)
            failed.append(QString::number(user.line));
    }
    fmMonitor.prompts().reportErrors(this, [this] { btSQLRefreshClick(); });
    if (failed.isEmpty())
        fmMonitor.prompts().information(this, QStringLiteral("Users are imported"));
    else
        fmMonitor.prompts().information(this, QStringLiteral("Users are imported, except those of lines %1 of %2.")
                                                  .arg(failed.join(QStringLiteral(", ")), fileName));
}
