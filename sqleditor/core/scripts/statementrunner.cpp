#include "sqleditor/core/scripts/statementrunner.h"

#include "platform/oracle/oracleerror.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"
#include "platform/text/textfile.h"
#include "platform/text/scriptfilepath.h"
#include "sqleditor/core/scripts/scriptrules.h"
#include "sqleditor/core/scripts/scriptsql.h"

#include <QFileInfo>

namespace {

const QString kNoErrors = QStringLiteral("NO ERRORS");

QStringList linesOf(const QString& text)
{
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

StatementRunner::StatementRunner(oracle::Session& session, Setup setup)
    : quDyn(new oracle::Query(&session)),
      quAllFK(new oracle::Query(&session)),
      quGetLong(new oracle::Query(&session)),
      quLock(new oracle::Query(&session)),
      quWrite(new oracle::Query(&session)),
      session_(session),
      setup_(std::move(setup)),
      execute_([](oracle::Query& statement) { statement.execute(); })
{
    quAllFK->setSQL(QString::fromLatin1(scriptsql::referencingKeys));
    quAllFK->declareVariable(QStringLiteral("upor"), oracle::VariableType::String);
    quAllFK->declareVariable(QStringLiteral("tabela"), oracle::VariableType::String);
    quGetLong->setSQL(QString::fromLatin1(scriptsql::longText));
    quGetLong->declareVariable(QStringLiteral("rid"), oracle::VariableType::String);
    quLock->setSQL(QString::fromLatin1(scriptsql::lockRow));
    quLock->declareVariable(QStringLiteral("rid"), oracle::VariableType::String);
    quWrite->setSQL(QString::fromLatin1(scriptsql::writeBack));
    quWrite->declareVariable(QStringLiteral("stat"), oracle::VariableType::String);
    quWrite->declareVariable(QStringLiteral("err"), oracle::VariableType::String);
    quWrite->declareVariable(QStringLiteral("rid"), oracle::VariableType::String);
}

StatementRunner::~StatementRunner()
{
    delete quDyn;
    delete quAllFK;
    delete quGetLong;
    delete quLock;
    delete quWrite;
}

QString StatementRunner::fullText(const QString& rowId)
{
    quGetLong->setVariable(QStringLiteral("rid"), rowId);
    quGetLong->execute();
    const QString text = quGetLong->eof() ? QString() : quGetLong->field(0)->asString();
    quGetLong->close();
    return text;
}

StatementOutcome StatementRunner::run(const QString& text)
{
    const StoredDirective directive = directiveOf(text);
    switch (directive.kind) {
    case StoredDirective::Kind::EnableKeys:
    case StoredDirective::Kind::DisableKeys:
        switchKeys(directive.argument,
                   directive.kind == StoredDirective::Kind::EnableKeys ? QStringLiteral("ENABLE")
                                                                       : QStringLiteral("DISABLE"));
        return {QStringLiteral("X"), QString(), true};
    case StoredDirective::Kind::PlsqlFile: {
        StatementOutcome outcome;
        const std::optional<QString> fileText = plsqlFileText(directive.argument, outcome);
        if (!fileText)
            return outcome;
        return runStatement(*fileText);
    }
    case StoredDirective::Kind::Statement:
        break;
    }
    return runStatement(text);
}

std::optional<QString> StatementRunner::plsqlFileText(const QString& name, StatementOutcome& outcome)
{
    const QString path = scriptFilePath(setup_.scriptFolder, name);
    QString text;
    try {
        if (!QFileInfo(path).isFile())
            throw TextFileError(std::string());
        text = TextFile::load(path).lines.join(QStringLiteral("\r\n"));
    } catch (const TextFileError&) {
        outcome = {QStringLiteral("E"), name + QLatin1Char(' ') + setup_.missingFileText, false};
        return std::nullopt;
    }
    text = trimBlockEnd(text);
    if (setup_.renameTenant)
        text = setup_.renameTenant(text);
    return text;
}

StatementOutcome StatementRunner::runStatement(const QString& text)
{
    quDyn->setSQL(linesOf(text));
    RetryPolicy retries;
    for (;;) {
        try {
            execute_(*quDyn);
            if (const std::optional<oracle::OracleError> warning = quDyn->warning())
                return {QStringLiteral("X"), warning->text(), true, true};
            return {QStringLiteral("X"), kNoErrors, true};
        } catch (const oracle::OracleError& error) {
            if (error.isConnectionLost() || !session_.connected())
                throw RunStopped(error.text());
            if (retries.retry(error.text()))
                continue;
            return {QStringLiteral("E"), error.text(), toleratedFailure(text)};
        }
    }
}

void StatementRunner::switchKeys(const QString& tableText, const QString& mode)
{
    const KeyTable table = keyTableOf(tableText, setup_.logonUser);
    struct Key {
        QString owner, table, name;
    };
    QList<Key> keys;
    try {
        quAllFK->setVariable(QStringLiteral("upor"), table.owner);
        quAllFK->setVariable(QStringLiteral("tabela"), table.table);
        for (quAllFK->execute(); !quAllFK->eof(); quAllFK->next())
            keys.append({quAllFK->field(0)->asString(), quAllFK->field(1)->asString(), quAllFK->field(2)->asString()});
        quAllFK->close();
    } catch (const oracle::OracleError& error) {
        if (error.isConnectionLost())
            throw RunStopped(error.text());
        return;
    }
    for (const Key& key : keys) {
        try {
            quDyn->setSQL(keySwitchStatement(key.owner, key.table, key.name, mode));
            quDyn->execute();
        } catch (const oracle::OracleError& error) {
            if (error.isConnectionLost())
                throw RunStopped(error.text());
        }
    }
}

void StatementRunner::writeBack(const QString& rowId, const StatementOutcome& outcome)
{
    try {
        quLock->setVariable(QStringLiteral("rid"), rowId);
        quLock->execute();
        quLock->close();
        quWrite->setVariable(QStringLiteral("rid"), rowId);
        quWrite->setVariable(QStringLiteral("stat"), outcome.state);
        quWrite->setVariable(QStringLiteral("err"), outcome.error.left(2000));
        quWrite->execute();
        session_.commit();
    } catch (const oracle::OracleError& error) {
        try {
            if (session_.connected())
                session_.rollback();
        } catch (const oracle::OracleError&) {
            // The write-back's own error is the one to report.
        }
        throw RunStopped(error.text());
    }
}
