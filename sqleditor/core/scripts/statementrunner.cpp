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

// A call made where it is asked for, its error handed over as the answer.
oracle::RunAnswer answerOf(const std::function<void()>& call)
{
    oracle::RunAnswer answer;
    try {
        call();
    } catch (const oracle::OracleError& error) {
        answer.error = error;
    }
    return answer;
}

// The user broke the step: its answer is the break, not the server's verdict on the statement.
bool brokenByUser(const oracle::RunAnswer& answer)
{
    return answer.breakPressed && answer.broken();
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
      calls_(directCalls(session))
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

RunnerCalls StatementRunner::directCalls(oracle::Session& session)
{
    const auto execute = [](oracle::Query& query, const RunnerCalls::Done& done) {
        done(answerOf([&query] { query.execute(); }));
    };
    return {execute, execute,
            [&session](const RunnerCalls::Done& done) { done(answerOf([&session] { session.commit(); })); },
            [&session](const RunnerCalls::Done& done) { done(answerOf([&session] { session.rollback(); })); }};
}

void StatementRunner::runRow(const QString& rowId, std::function<void(const QString&)> textRead,
                             std::function<void(const RowResult&)> done)
{
    readText(rowId, [this, rowId, textRead = std::move(textRead), done = std::move(done)](
                        const std::optional<oracle::RunAnswer>& failed, const QString& text) {
        if (failed) {
            done({{}, failed->error->text(), brokenByUser(*failed)});
            return;
        }
        textRead(text);
        runText(text, [this, rowId, done](const RowResult& ran) {
            if (ran.stopped) {
                done(ran);
                return;
            }
            writeOutcome(rowId, ran, done);
        });
    });
}

void StatementRunner::readText(const QString& rowId,
                               std::function<void(const std::optional<oracle::RunAnswer>&, const QString&)> then)
{
    quGetLong->setVariable(QStringLiteral("rid"), rowId);
    calls_.execute(*quGetLong, [this, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed()) {
            quGetLong->close();
            then(answer, QString());
            return;
        }
        const QString text = quGetLong->eof() ? QString() : quGetLong->field(0)->asString();
        quGetLong->close();
        then(std::nullopt, text);
    });
}

QString StatementRunner::fullText(const QString& rowId)
{
    QString read;
    readText(rowId, [&read](const std::optional<oracle::RunAnswer>& failed, const QString& text) {
        if (failed)
            throw *failed->error;
        read = text;
    });
    return read;
}

StatementOutcome StatementRunner::run(const QString& text)
{
    RowResult result;
    runText(text, [&result](const RowResult& ran) { result = ran; });
    if (result.stopped)
        throw RunStopped(*result.stopped);
    return result.outcome;
}

void StatementRunner::writeBack(const QString& rowId, const StatementOutcome& outcome)
{
    RowResult result;
    writeOutcome(rowId, {outcome, std::nullopt, false}, [&result](const RowResult& written) { result = written; });
    if (result.stopped)
        throw RunStopped(*result.stopped);
}

void StatementRunner::runText(const QString& text, Ran then)
{
    const StoredDirective directive = directiveOf(text);
    switch (directive.kind) {
    case StoredDirective::Kind::EnableKeys:
    case StoredDirective::Kind::DisableKeys:
        switchKeys(directive.argument,
                   directive.kind == StoredDirective::Kind::EnableKeys ? QStringLiteral("ENABLE")
                                                                       : QStringLiteral("DISABLE"),
                   std::move(then));
        return;
    case StoredDirective::Kind::PlsqlFile: {
        StatementOutcome outcome;
        const std::optional<QString> fileText = plsqlFileText(directive.argument, outcome);
        if (!fileText) {
            then({outcome, std::nullopt, false});
            return;
        }
        runStatement(*fileText, std::move(then));
        return;
    }
    case StoredDirective::Kind::Statement:
        break;
    }
    runStatement(text, std::move(then));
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

void StatementRunner::runStatement(const QString& text, Ran then)
{
    quDyn->setSQL(linesOf(text));
    attempt(text, std::make_shared<RetryPolicy>(), std::move(then));
}

void StatementRunner::attempt(const QString& text, std::shared_ptr<RetryPolicy> retries, Ran then)
{
    calls_.statement(*quDyn, [this, text, retries, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (!answer.failed()) {
            if (const std::optional<oracle::OracleError> warning = quDyn->warning())
                then({{QStringLiteral("X"), warning->text(), true, true}, std::nullopt, false});
            else
                then({{QStringLiteral("X"), kNoErrors, true}, std::nullopt, false});
            return;
        }
        const oracle::OracleError& error = *answer.error;
        if (brokenByUser(answer)) {
            then({{}, error.text(), true});
            return;
        }
        if (error.isConnectionLost() || !session_.connected()) {
            then({{}, error.text(), false});
            return;
        }
        if (retries->retry(error.text())) {
            attempt(text, retries, then);
            return;
        }
        then({{QStringLiteral("E"), error.text(), toleratedFailure(text)}, std::nullopt, false});
    });
}

void StatementRunner::switchKeys(const QString& tableText, const QString& mode, Ran then)
{
    const KeyTable table = keyTableOf(tableText, setup_.logonUser);
    quAllFK->setVariable(QStringLiteral("upor"), table.owner);
    quAllFK->setVariable(QStringLiteral("tabela"), table.table);
    calls_.execute(*quAllFK, [this, mode, then = std::move(then)](const oracle::RunAnswer& answer) {
        auto keys = std::make_shared<QList<QStringList>>();
        if (answer.failed()) {
            quAllFK->close();
            if (brokenByUser(answer) || answer.error->isConnectionLost())
                then({{}, answer.error->text(), brokenByUser(answer)});
            else
                then({{QStringLiteral("X"), QString(), true}, std::nullopt, false});
            return;
        }
        try {
            for (; !quAllFK->eof(); quAllFK->next())
                keys->append({quAllFK->field(0)->asString(), quAllFK->field(1)->asString(), quAllFK->field(2)->asString()});
            quAllFK->close();
        } catch (const oracle::OracleError& error) {
            quAllFK->close();
            if (error.isConnectionLost()) {
                then({{}, error.text(), false});
                return;
            }
            keys->clear();
        }
        switchNextKey(keys, mode, then);
    });
}

// Each key in turn; a key that cannot be switched is left as it is.
void StatementRunner::switchNextKey(std::shared_ptr<QList<QStringList>> keys, const QString& mode, Ran then)
{
    if (keys->isEmpty()) {
        then({{QStringLiteral("X"), QString(), true}, std::nullopt, false});
        return;
    }
    const QStringList key = keys->takeFirst();
    quDyn->setSQL(keySwitchStatement(key.at(0), key.at(1), key.at(2), mode));
    calls_.execute(*quDyn, [this, keys, mode, then = std::move(then)](const oracle::RunAnswer& answer) {
        if (answer.failed() && (brokenByUser(answer) || answer.error->isConnectionLost())) {
            then({{}, answer.error->text(), brokenByUser(answer)});
            return;
        }
        switchNextKey(keys, mode, then);
    });
}

void StatementRunner::writeOutcome(const QString& rowId, const RowResult& ran, Ran then)
{
    quLock->setVariable(QStringLiteral("rid"), rowId);
    calls_.execute(*quLock, [this, rowId, ran, then = std::move(then)](const oracle::RunAnswer& locked) {
        quLock->close();
        if (locked.failed()) {
            failWrite(locked, then);
            return;
        }
        quWrite->setVariable(QStringLiteral("rid"), rowId);
        quWrite->setVariable(QStringLiteral("stat"), ran.outcome.state);
        quWrite->setVariable(QStringLiteral("err"), ran.outcome.error.left(2000));
        calls_.execute(*quWrite, [this, ran, then](const oracle::RunAnswer& written) {
            if (written.failed()) {
                failWrite(written, then);
                return;
            }
            calls_.commit([this, ran, then](const oracle::RunAnswer& committed) {
                if (committed.failed()) {
                    failWrite(committed, then);
                    return;
                }
                then(ran);
            });
        });
    });
}

// The outcome was not written: the row's work is rolled back and the run ends with the write's error.
void StatementRunner::failWrite(const oracle::RunAnswer& answer, Ran then)
{
    RowResult stopped{{}, answer.error->text(), brokenByUser(answer)};
    if (!session_.connected()) {
        then(stopped);
        return;
    }
    // The write's own error is the one to report, whatever the rollback answers.
    calls_.rollback([stopped, then](const oracle::RunAnswer&) { then(stopped); });
}
