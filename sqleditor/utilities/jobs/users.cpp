/*
 * Finds out, with up to four statements, whether the session may save host parameters, and gives
 * the answer through a callback. Each statement starts in the callback of the one before, and the
 * chain ends at the first step that settles the answer. The last step also sets the host user for
 * the session. A call ends in `answered` or in `failed`, or in neither when the user's break
 * stopped a statement.
 */
#include "sqleditor/utilities/jobs/users.h"

#include "common/windowparts.h"
#include "common/windowwait.h"
#include "platform/oracle/dataset.h"
#include "platform/oracle/field.h"
#include "platform/oracle/query.h"
#include "platform/oracle/session.h"

TdmUsers::TdmUsers(oracle::Session* session, WindowWait& wait, QObject* owner)
    : QObject(owner), session_(session), wait_(wait)
{
    quUser = windowparts::dataSet(session, this, QStringLiteral("quUser"),
                                  {QStringLiteral("select vesk.pckLogParam.getUser from dual")});
    quUserLogin = new oracle::Query(session, this);
    quUserLogin->setObjectName(QStringLiteral("quUserLogin"));
    quUserLogin->setSQL(QStringList{QStringLiteral("BEGIN"), QStringLiteral("  vesk.pckLogParam.initParam(:USERDEF1);"),
                                    QStringLiteral("END;")}
                            .join(QLatin1Char('\n')));
    quUserLogin->declareVariable(QStringLiteral("USERDEF1"), oracle::VariableType::String);
    quExistsISEC_USERS = windowparts::dataSet(session, this, QStringLiteral("quExistsISEC_USERS"),
                                              {QStringLiteral("SELECT * FROM all_tables where table_name = 'ISEC_USERS'")});
    quExistUserInISEC_USERS = windowparts::dataSet(
        session, this, QStringLiteral("quExistUserInISEC_USERS"),
        {QStringLiteral("select USER__ID, USERNAME, USERDEF1 from VESK.ISEC_USERS where UPPER(USERNAME)=UPPER(:USERNAME)")},
        {"USERNAME"});
}

// Closes the data set first so that its query runs again, and brings thrown and answered errors
// together in one `failed` call. Both callbacks are called unchecked, so both must be set.
void TdmUsers::open(oracle::DataSet& dataSet, const std::function<void()>& done, const Failed& failed)
{
    dataSet.close();
    try {
        wait_.open(dataSet, [done, failed](const oracle::RunAnswer& answer) {
            if (!answer.failed())
                done();
            else if (!(answer.breakPressed && answer.broken()))
                failed(*answer.error);
        });
    } catch (const oracle::OracleError& error) {
        failed(error);
    }
}

void TdmUsers::CanSaveParam(const std::function<void(bool)>& answered, const Failed& failed)
{
    open(*quUser, [this, answered, failed] {
        // A host user counts as set only when the row is there and its first column is not null.
        const bool hostUser = !quUser->eof() && !quUser->fields().at(0)->isNull();
        quUser->close();
        if (hostUser) {
            answered(true);
            return;
        }
        open(*quExistsISEC_USERS, [this, answered, failed] {
            // The all_tables view lists only tables the session's user can access, so the next
            // query, which names the table, is not tried without one.
            const bool exists = !quExistsISEC_USERS->eof();
            quExistsISEC_USERS->close();
            if (!exists) {
                answered(false);
                return;
            }
            // The query compares both names in upper case, so the letter case of the logon name
            // does not matter.
            quExistUserInISEC_USERS->setVariable(QStringLiteral("USERNAME"), session_->logonUsername());
            open(*quExistUserInISEC_USERS, [this, answered, failed] {
                const bool known = !quExistUserInISEC_USERS->eof()
                                   && !quExistUserInISEC_USERS->fieldByName(QStringLiteral("USER__ID"))->isNull();
                // Taken out before the data set is closed, because the login block below still
                // needs it.
                const QString hostUser = known ? quExistUserInISEC_USERS->fieldByName(QStringLiteral("USERDEF1"))->asString()
                                               : QString();
                quExistUserInISEC_USERS->close();
                if (!known) {
                    answered(false);
                    return;
                }
                quUserLogin->setVariable(QStringLiteral("USERDEF1"), hostUser);
                try {
                    // Being known is not enough: the answer is true only after initParam has run
                    // without an error.
                    wait_.execute(*quUserLogin, [answered, failed](const oracle::RunAnswer& answer) {
                        if (!answer.failed())
                            answered(true);
                        else if (!(answer.breakPressed && answer.broken()))
                            failed(*answer.error);
                    });
                } catch (const oracle::OracleError& error) {
                    failed(error);
                }
            }, failed);
        }, failed);
    }, failed);
}
