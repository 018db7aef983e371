#pragma once

// Control side of the stand-in client library: a tiny scripted server behind the same C functions the
// driver resolves from libclntsh.so. The client release it reports is 19.3, or the one in the environment
// variable STANDIN_CLIENT_VERSION ("11.2"). Tests register what each statement answers, drive the driver, then
// read back the calls it made, the binds it handed over and any misuse of handles the library noticed.

#include "platform/oracle/oci/ocidefs.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin {

using oracle::oci::ub2;
using oracle::oci::sb8;

// A value as the stand-in server holds it: NULL, or its text (numbers in C notation, dates as
// "YYYY-MM-DD HH:MM:SS", raw values as their bytes).
using Value = std::optional<std::string>;

// One column of a result as the describe reports it.
struct Column {
    std::string name;
    ub2 type = oracle::oci::SQLT_CHR;
    int size = 0;
    int charSize = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    int charsetForm = 1;
    bool temporaryLobs = false;  // LOB values come as temporary LOBs (TO_CLOB, DBMS_METADATA.GET_DDL)
    // Named types (SQLT_NTY objects and collections, SQLT_REF): the describe's type and schema name.
    std::string typeName{};
    std::string schemaName{};
};

// Pseudo handle types the stand-in counts in liveHandles(): object instances the client allocated in the
// object cache at a fetch, and type descriptors pinned by OCITypeByName.
constexpr std::uint32_t objectInstanceType = 0x7001;
constexpr std::uint32_t pinnedTypeType = 0x7002;

// A bind as the driver handed it over at execute.
struct Bound {
    std::string name;   // the placeholder, with its colon
    ub2 type = 0;
    sb8 capacity = 0;
    Value value;
    int charsetForm = 1;  // 2: the national form
};

// What one execute of a statement brings; a rule's action may read the binds and fill the answer.
struct Execution;

// The answer to a statement.
struct Result {
    std::vector<Column> columns;                 // a query's select list
    std::vector<std::vector<Value>> rows;        // a query's rows
    std::uint64_t rowsProcessed = 0;             // DML
    std::map<std::string, Value> outs;           // OUT values by placeholder (":X")
    std::map<std::string, std::shared_ptr<Result>> cursors;  // REF CURSORs the block opens, by placeholder
    int errorCode = 0;                           // execute fails with ORA-<code>: message
    std::string errorMessage;
    int errorOffset = 0;                         // byte offset of the failing token
    int warningCode = 0;                         // execute succeeds with information
    std::string warningMessage;
    bool blockUntilBreak = false;                // execute waits for a break, then fails with ORA-01013
    std::function<void(Execution&)> action;      // runs at execute, before the answer is given
};

struct Execution {
    std::string sql;
    std::vector<Bound> binds;
    Result answer;                               // starts as the rule's result

    const Bound* bind(const std::string& name) const;
};

// Forgets rules, logs and settings (the environment handle the driver keeps stays valid).
void reset();
// The first registered rule whose text occurs in the statement answers it. A statement no rule matches
// fails with ORA-00900 and is listed by unexpected().
void onStatement(const std::string& contains, Result result);

void setAccount(const std::string& user, const std::string& password);  // default scott / tiger
void setDatabases(const std::vector<std::string>& names);             // default ORCL
void setServerBanner(const std::string& banner);
// Logons succeed with information: ORA-<code>: message (28002, the password will expire soon).
void setLogonWarning(int code, const std::string& message);
// The connection is lost: the next call that reaches the server (execute, fetch, ping, commit, rollback,
// session end) fails with ORA-<code>, every later one with ORA-<laterCode> when given, and the server handle
// no longer reports a normal connection.
void loseConnection(int code, const std::string& message, int laterCode = 0, const std::string& laterMessage = {});
// The database's character set is US7ASCII instead of AL32UTF8: text fetched or bound in the implicit form
// loses every character outside it to "?", as a real server converts it; the national form keeps them.
void setSingleByteDatabase(bool on);
// The session is killed from another session: ORA-00028, then ORA-01012.
void killSession();
// Temporary LOBs handed out by fetches and not freed.
int temporaryLobs();

// Everything the driver called, one line each ("OCIStmtExecute iters=0", ...), since the last reset.
std::vector<std::string> calls();
// Handles used wrongly: unknown or freed, of the wrong type, freed the wrong way, a break on the same
// error handle as the running call.
std::vector<std::string> misuse();
std::vector<std::string> unexpected();
// Every execute with its binds, in order.
std::vector<Execution> executions();
// Handles and descriptors still allocated, by type (the process's environment handle excluded).
int liveHandles(std::uint32_t type);
// The mode and character sets the environment was created with (kept across resets).
std::uint32_t environmentMode();
ub2 environmentCharset();
ub2 environmentNcharset();
// Blocks until an execute waits for a break.
void waitUntilBlocked();

}  // namespace standin
