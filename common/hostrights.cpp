/*
 * Looks a user up in the host application's table and reads the administrator flag. The order is
 * prepare, execute, answer, also for a caller that executes the query itself.
 */
#include "common/hostrights.h"

#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

#include <QStringList>

namespace hostrights {

bool isHostAdministrator(oracle::Session& session, const QString& user)
{
    oracle::Query query(&session);
    prepareAdministratorQuery(query, user);
    query.execute();
    return answersAdministrator(query);
}

void prepareAdministratorQuery(oracle::Query& query, const QString& user)
{
    // Clears variables left from an earlier use of the same query object.
    query.deleteVariables();
    query.setSQL(QStringList{
        QStringLiteral("select ROWID,USER__ID, USERNAME, USERPSWD, USERDEF1, USERDEF2, USERLACC, USERACCC, "
                       "USERENAB,USERADMI, VESK.PCKMIVOLOG.USERISVALID(USERDEF1) as UserIsValid "),
        QStringLiteral("from VESK.ISEC_USERS "), QStringLiteral("where UPPER(USERNAME)=UPPER(:USERNAME)")});
    query.declareVariable(QStringLiteral("USERNAME"), oracle::VariableType::String);
    query.setVariable(QStringLiteral("USERNAME"), user);
}

bool answersAdministrator(const oracle::Query& query)
{
    // Without a row there is no field to read, so eof is tested first.
    return !query.eof() && query.fieldByName(QStringLiteral("USERADMI"))->asBoolean();
}

} // namespace hostrights
