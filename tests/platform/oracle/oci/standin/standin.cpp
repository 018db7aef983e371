/*
 * Stands in for the OCI client library inside the test process: the exported C functions work on
 * fake handles and answer from scripted results instead of a database. A test scripts answers and
 * server conditions through the standin functions, then runs its code and reads back the recorded
 * calls, misuse and executions. Execute copies the answer of the first rule whose text occurs in
 * the SQL onto the statement, and describe, define and fetch then work from that copy. All of this
 * lives in one State behind one mutex, which the exported functions hold while they touch it.
 * Wrong use of the interface is noted in a misuse list, and often the call still goes on, so a
 * test should check that list as well as the return codes.
 */
#include "standin.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <type_traits>

using namespace oracle::oci;

namespace {

// Stored in each handle's tag and compared by as() before the handle is used.
constexpr std::uint32_t magic = 0x53544e44;

// Base of everything kept in State::live. The pointers given to callers are turned straight back
// into Handle*, so Handle must stay the first and only base. The destructor is virtual because
// destroy() deletes through this type.
struct Handle {
    explicit Handle(ub4 t) : type(t) {}
    virtual ~Handle() = default;
    std::uint32_t tag = magic;
    ub4 type;
};

// Holds the last failure or warning only. A successful call does not clear it, so its content
// means something only after a call that returned an error or success with information.
struct ErrorH : Handle {
    ErrorH() : Handle(OCI_HTYPE_ERROR) {}
    int code = 0;
    std::string message;
};

// The attached flag changes only through OCIServerAttach and OCIServerDetach. A scripted loss of
// the connection lives in State and leaves the flag alone.
struct ServerH : Handle {
    ServerH() : Handle(OCI_HTYPE_SERVER) {}
    bool attached = false;
};

// User and password arrive through OCIAttrSet and are compared with the scripted account when the
// session begins.
struct SessionH : Handle {
    SessionH() : Handle(OCI_HTYPE_SESSION) {}
    std::string user;
    std::string password;
    // The condition checkSession() tests; cleared by OCISessionEnd even when that call reports a
    // lost connection.
    bool begun = false;
    // Set by a DML statement that executes without a scripted error, cleared by commit and
    // rollback, and read as OCI_ATTR_TRANSACTION_IN_PROGRESS.
    bool inTransaction = false;
};

// The two pointers are borrowed: OCIAttrSet stores them, and freeing the service context does not
// free what they point to.
struct SvcH : Handle {
    SvcH() : Handle(OCI_HTYPE_SVCCTX) {}
    ServerH* server = nullptr;
    SessionH* session = nullptr;
};

// One placeholder of a statement. It is not a Handle and is not in State::live, so a Bind* is
// recognised by searching the live statements. The pointers refer to the caller's memory, which is
// read and written at execute time and must still exist then.
struct BindH {
    std::string name;
    void* value;
    sb8 size;
    ub2 type;
    sb2* ind;
    ub4* alen;
    ub2* rcode;
    // With OCI_DATA_AT_EXEC the value moves through the two callbacks, and value, ind and alen are
    // not used.
    ub4 mode = OCI_DEFAULT;
    ub1 form = SQLCS_IMPLICIT;
    void* inContext = nullptr;
    InBindCallback inCallback = nullptr;
    void* outContext = nullptr;
    OutBindCallback outCallback = nullptr;
};

// One column's output buffers. For a fetch of several rows, value is an array of elements of size
// bytes, and ind, rlen and rcode are parallel arrays indexed by the row within that fetch.
struct DefineH {
    void* value;
    sb8 size;
    ub2 type;
    sb2* ind;
    ub4* rlen;
    ub2* rcode;
    ub1 form = SQLCS_IMPLICIT;
    bool objectDefined = false;      // OCIDefineObject was called
    std::string objectType;          // the type descriptor's name ("SCHEMA.NAME"); empty for none
    // Caller's array in which a fetch stores, for each row, the address of the instance's null
    // structure.
    void** objectIndicators = nullptr;
};

// A statement or cursor. Execute fills result, fetch walks it with nextRow, and the binds and
// defines are owned here and die with the statement.
struct StmtH : Handle {
    StmtH() : Handle(OCI_HTYPE_STMT) {}
    std::string sql;
    // Tells a statement from OCIStmtPrepare2, which OCIStmtRelease must end, from one made by
    // OCIHandleAlloc, which serves as a cursor and is freed with OCIHandleFree.
    bool fromPrepare = false;
    bool executed = false;
    ub2 statementType = 0;
    // Shared with the ParamD descriptors, so a describe made earlier keeps its columns after the
    // statement is executed again or released.
    std::shared_ptr<standin::Result> result;
    // Index of the next row to deliver; it carries over from one fetch to the next and returns to
    // 0 on a successful execute.
    std::size_t nextRow = 0;
    ub4 rowsFetched = 0;
    // Set at execute: 0 for a query, the scripted rowsProcessed for anything else.
    ub8 rowCount = 0;
    ub2 parseOffset = 0;
    // Recorded and logged only; fetching does not depend on it.
    ub4 prefetch = 0;
    // Held by pointer so that a BindH keeps its address when the vector grows, since callers hold
    // that address as their Bind*.
    std::vector<std::unique_ptr<BindH>> binds;
    // Keyed by column position, counted from 1.
    std::map<ub4, std::unique_ptr<DefineH>> defines;
};

// A column's describe. Like the client's, its texts belong to the statement's select list, so they stay valid
// after the descriptor is freed.
struct ParamD : Handle {
    ParamD() : Handle(OCI_DTYPE_PARAM) {}
    std::shared_ptr<standin::Result> result;
    // Counted from 0, one less than the position given to OCIParamGet.
    std::size_t index = 0;
};

// A locator that a fetch fills in place. The content stays in memory as bytes, and isClob decides
// whether lengths are given in characters or in bytes.
struct LobD : Handle {
    LobD() : Handle(OCI_DTYPE_LOB) {}
    std::string content;
    bool isClob = true;
    // While this is set the LOB is included in State::temporaryLobs, so the flag and the counter
    // must change together.
    bool temporary = false;
};

// Carries no content: a fetch only checks that a BFILE define holds a live locator of this type.
struct FileD : Handle {
    FileD() : Handle(OCI_DTYPE_FILE) {}
};

// An instance the client allocated in the object cache; its null structure starts with the atomic indicator.
struct ObjectI : Handle {
    ObjectI() : Handle(standin::objectInstanceType) {}
    // Starts out as null. A fetch updates the first element and hands the array's address to the
    // caller, so it is valid only as long as the instance.
    sb2 nulls[2] = {OCI_IND_NULL, OCI_IND_NULL};
};

// Made by OCITypeByName with the name in the form "SCHEMA.NAME", which a fetch later compares with
// the column's type.
struct TypeH : Handle {
    TypeH() : Handle(standin::pinnedTypeType) {}
    std::string name;
};

// Serves three descriptor types, so the type is a constructor argument. For that reason make()
// cannot create it, and OCIDescriptorAlloc does so by hand.
struct DateTimeD : Handle {
    explicit DateTimeD(ub4 type) : Handle(type) {}
    Date date{};
    ub4 nanoseconds = 0;
};

// Needed where a call accepts a descriptor of several types, which as() with its single expected
// type cannot express.
bool isDateTimeDescriptor(ub4 type)
{
    return type == OCI_DTYPE_TIMESTAMP || type == OCI_DTYPE_TIMESTAMP_TZ || type == OCI_DTYPE_TIMESTAMP_LTZ;
}

// Maps a define type to the descriptor it must point to. Zero means the type does not use a
// datetime descriptor, and callers use the result as a condition.
ub4 descriptorTypeOf(ub2 defineType)
{
    switch (defineType) {
    case SQLT_TIMESTAMP:
        return OCI_DTYPE_TIMESTAMP;
    case SQLT_TIMESTAMP_TZ:
        return OCI_DTYPE_TIMESTAMP_TZ;
    case SQLT_TIMESTAMP_LTZ:
        return OCI_DTYPE_TIMESTAMP_LTZ;
    default:
        return 0;
    }
}

// Everything the fake client and the test share, guarded by mutex. Lock is a unique_lock because
// OCIStmtExecute has to release the mutex in the middle of its work, for a scripted action and
// while it waits for a break.
struct State {
    std::mutex mutex;
    std::condition_variable changed;
    // Addresses of the handles that exist now. as() looks a pointer up here before it reads
    // through it, which is how a freed or foreign pointer is detected.
    std::set<Handle*> live;
    // The environment created last. liveHandles() leaves it out of its count.
    Handle* environment = nullptr;
    std::uint32_t envMode = 0;
    ub2 envCharset = 0;
    ub2 envNcharset = 0;

    // Searched in the order of registration and the first match wins, so a rule with a specific
    // text must be added before a broader one that also matches.
    std::vector<std::pair<std::string, standin::Result>> rules;
    std::string user = "scott";
    std::string password = "tiger";
    std::vector<std::string> databases = {"ORCL"};
    std::string banner = "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production";
    int lostCode = 0;  // the connection is lost: calls that reach the server fail
    std::string lostMessage;
    // When not zero, it replaces lostCode from the second failing call on; when zero, lostCode is
    // repeated.
    int laterCode = 0;
    std::string laterMessage;
    bool lostReported = false;
    int temporaryLobs = 0;
    bool singleByteDatabase = false;
    int logonWarningCode = 0;  // the logon succeeds with information
    std::string logonWarningMessage;

    std::vector<std::string> calls;
    // Wrong uses of the interface, noted whether or not the call itself failed.
    std::vector<std::string> misuse;
    // SQL texts that were executed without a matching rule.
    std::vector<std::string> unexpected;
    std::vector<standin::Execution> executions;

    // Together with changed, these two flags form the handshake for a blocked execute: blocked
    // tells the test that the call is waiting, and breakRequested lets it go on.
    bool blocked = false;
    bool breakRequested = false;
    // Error handle of the execute that is waiting, so that OCIBreak can notice when it is given
    // the same one.
    ErrorH* blockedError = nullptr;
};

// The static is created on first use, so it is ready whichever thread or initialiser calls first.
State& state()
{
    static State s;
    return s;
}

using Lock = std::unique_lock<std::mutex>;

// Expects the caller to hold the mutex. It must not lock by itself, because the mutex is not
// recursive; the same goes for misuse(), as(), make() and destroy().
void log(const std::string& line)
{
    state().calls.push_back(line);
}

// Only takes a note. Whether the call then fails is up to the caller, and many go on as if nothing
// had happened.
void misuse(const std::string& what)
{
    state().misuse.push_back(what);
}

// Turns a caller's pointer into a typed handle, or notes a misuse and returns null. The order of
// the tests matters: null and membership in live come first, so tag and type are read only from
// memory known to be a handle.
template <typename T>
T* as(const void* pointer, ub4 type, const char* where)
{
    auto* handle = static_cast<Handle*>(const_cast<void*>(pointer));
    if (!pointer || !state().live.count(handle) || handle->tag != magic || handle->type != type) {
        misuse(std::string(where) + ": not a live handle of type " + std::to_string(type));
        return nullptr;
    }
    return static_cast<T*>(handle);
}

// Creates a handle with its default constructor and registers it, which is what makes as() accept
// it afterwards.
template <typename T>
T* make()
{
    auto* handle = new T;
    state().live.insert(handle);
    return handle;
}

// Ends a handle's life. Pointers that the caller or other handles still hold are not touched, but
// as() no longer accepts them.
void destroy(Handle* handle)
{
    state().live.erase(handle);
    delete handle;
}

// Fills the error handle with text such as "ORA-01017: invalid username/password; logon denied"
// and returns OCI_ERROR, so a caller can fail in one statement. Calls that succeed with
// information also use it, just to store the message, and drop the returned value.
sword fail(ErrorH* err, int code, const std::string& message)
{
    if (err) {
        err->code = code;
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
        err->message = prefix + message;
    }
    return OCI_ERROR;
}

// The cast to unsigned char is needed because toupper() is undefined for negative values, which
// bytes above 127 are where char is signed.
std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Classifies a statement by its first word, after skipping blanks and opening parentheses, so
// "(select 1 ..." counts as a query. An unknown word gives 0, as does a text that starts with a
// comment, and such a statement is then treated as one that is not a query.
ub2 statementTypeOf(const std::string& sql)
{
    std::size_t start = sql.find_first_not_of(" \t\r\n(");
    if (start == std::string::npos)
        return 0;
    std::size_t end = start;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end])))
        ++end;
    const std::string word = upper(sql.substr(start, end - start));
    // WITH is listed as a query because it introduces one.
    static const std::map<std::string, ub2> types = {
        {"SELECT", OCI_STMT_SELECT}, {"WITH", OCI_STMT_SELECT},   {"UPDATE", OCI_STMT_UPDATE},
        {"DELETE", OCI_STMT_DELETE}, {"INSERT", OCI_STMT_INSERT}, {"CREATE", OCI_STMT_CREATE},
        {"DROP", OCI_STMT_DROP},     {"ALTER", OCI_STMT_ALTER},   {"BEGIN", OCI_STMT_BEGIN},
        {"DECLARE", OCI_STMT_DECLARE}, {"CALL", OCI_STMT_CALL},   {"MERGE", OCI_STMT_MERGE}};
    const auto it = types.find(word);
    return it == types.end() ? 0 : it->second;
}

// Placeholders after "RETURNING ... INTO", upper-cased with their colon.
std::set<std::string> returningPlaceholders(const std::string& sql)
{
    const std::string text = upper(sql);
    // Searches from the end, so an earlier occurrence of the word in the statement does not count.
    const std::size_t returning = text.rfind("RETURNING");
    if (returning == std::string::npos)
        return {};
    const std::size_t into = text.find("INTO", returning);
    if (into == std::string::npos)
        return {};
    std::set<std::string> names;
    // For "... returning id into :a, :b_1" this collects ":A" and ":B_1". A name ends at the first
    // character that is neither a letter, a digit nor an underscore.
    for (std::size_t i = text.find(':', into); i != std::string::npos; i = text.find(':', i + 1)) {
        std::size_t end = i + 1;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
            ++end;
        names.insert(text.substr(i, end - i));
    }
    return names;
}

// Decides which statements open a transaction and which are searched for a RETURNING clause.
bool isDml(ub2 type)
{
    return type == OCI_STMT_UPDATE || type == OCI_STMT_DELETE || type == OCI_STMT_INSERT || type == OCI_STMT_MERGE;
}

// Four digits for the year and two for the other fields make the first ten characters the date, a
// property the fetch of a TIMESTAMP into a date structure relies on.
std::string formatDate(const Date& d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    return text;
}

bool parseDate(const std::string& text, Date& d)
{
    int y, mo, da, h = 0, mi = 0, s = 0;
    // Three fields are enough, and the time then keeps its zero defaults: "2024-05-06" is read as
    // midnight of that day.
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &da, &h, &mi, &s) < 3)
        return false;
    d = Date{sb2(y), ub1(mo), ub1(da), ub1(h), ub1(mi), ub1(s)};
    return true;
}

// NUMBER's own form (SQLT_VNU) from the plain text of a number ("-12.5", "1e125"): the digits written out in
// full around the decimal point, grouped in pairs from the point outwards. Empty for a text that is no number.
std::string numberForm(const std::string& text)
{
    // Traced for "-12.5": whole "12" and fraction "50" give the pairs 12 and 50 with exponent 0.
    // The bytes are 4 for the length, 62 for the exponent, 89 and 51 for the pairs, and 102 at the
    // end.
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+'))
        ++i;
    std::string whole;
    std::string fraction;
    bool afterPoint = false;
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
        if (text[i] == '.')
            afterPoint = true;
        else
            (afterPoint ? fraction : whole).push_back(text[i]);
    }
    // Rejects an empty text, a lone sign or point, and text that does not start as a number.
    if (whole.empty() && fraction.empty())
        return {};
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return {};
        // Applies the exponent by moving digits across the point, with zeros where digits run out.
        // "1.25e1" becomes whole "12" and fraction "5"; "5e-2" becomes an empty whole and fraction
        // "05".
        int shift = std::atoi(text.c_str() + i + 1);
        for (; shift > 0; --shift) {
            whole.push_back(fraction.empty() ? '0' : fraction.front());
            if (!fraction.empty())
                fraction.erase(0, 1);
        }
        for (; shift < 0; ++shift) {
            fraction.insert(fraction.begin(), whole.empty() ? '0' : whole.back());
            if (!whole.empty())
                whole.pop_back();
        }
    }
    // The padding goes on the outer side of each part so that the point falls between two pairs:
    // "123.4" becomes "0123" and "40".
    if (whole.size() % 2)
        whole.insert(whole.begin(), '0');
    if (fraction.size() % 2)
        fraction.push_back('0');
    std::vector<int> pairs;
    for (std::size_t p = 0; p < whole.size(); p += 2)
        pairs.push_back((whole[p] - '0') * 10 + (whole[p + 1] - '0'));
    // With no whole digits this is -1, which suits a first pair that lies directly after the
    // point.
    int exponent = int(pairs.size()) - 1;  // base 100, of the first pair
    for (std::size_t p = 0; p < fraction.size(); p += 2)
        pairs.push_back((fraction[p] - '0') * 10 + (fraction[p + 1] - '0'));
    // Each leading zero pair removed lowers the exponent by one. "0.001" starts as the pairs 0, 0,
    // 10 with exponent 0 and ends as the single pair 10 with exponent -2. Trailing zero pairs can
    // go without such a correction.
    while (!pairs.empty() && pairs.front() == 0) {
        pairs.erase(pairs.begin());
        --exponent;
    }
    while (!pairs.empty() && pairs.back() == 0)
        pairs.pop_back();
    std::string form(1, '\0');
    // Zero has no pairs left and is written as the single byte 0x80.
    if (pairs.empty()) {
        form.push_back(char(0x80));
    } else {
        // Twenty pairs, the exponent byte and the length byte fill the 22 bytes of an SQLT_VNU
        // buffer. A longer number yields an empty form, which writeValue() reports as 1722.
        if (pairs.size() > 20)
            return {};
        // A negative number stores the complement of this byte, and its pairs as 101 minus the
        // pair instead of the pair plus 1.
        const int head = 0x80 + 65 + exponent;
        form.push_back(char(negative ? 255 - head : head));
        for (int pair : pairs)
            form.push_back(char(negative ? 101 - pair : pair + 1));
        // The closing 102 is written only while there is room; with twenty pairs the length byte
        // alone marks the end.
        if (negative && pairs.size() < 20)
            form.push_back(char(102));
    }
    // The length counts the bytes after itself, so it can be set only when the form is complete.
    form[0] = char(form.size() - 1);
    return form;
}

// The plain text of a number in NUMBER's own form ("-12.5", "0.001"; never an exponent).
std::string numberText(const unsigned char* form)
{
    // The reverse of numberForm(). The bytes 2, 191, 11 give exponent -2 and the pair 10, which
    // becomes "0.001".
    const int length = form[0];
    if (length == 1 && form[1] == 0x80)
        return "0";
    // Positive numbers have an exponent byte of at least 0x80, and negative ones, being
    // complemented, lie below it.
    const bool negative = form[1] < 0x80;
    const int exponent = (negative ? 255 - form[1] : form[1]) - 0x80 - 65;
    std::vector<int> pairs;
    for (int i = 2; i <= length; ++i) {
        // 102 cannot be a digit here, since 101 minus a pair is at most 101.
        if (negative && form[i] == 102)
            break;
        pairs.push_back(negative ? 101 - form[i] : form[i] - 1);
    }
    std::string whole;
    std::string fraction;
    // Runs on to the exponent even when the pairs are used up, which restores trailing zeros: the
    // pair 1 with exponent 1 gives "0100" and finally "100".
    for (int p = 0; p < int(pairs.size()) || p <= exponent; ++p) {
        char two[3];
        std::snprintf(two, sizeof two, "%02d", p < int(pairs.size()) ? pairs[std::size_t(p)] : 0);
        (p <= exponent ? whole : fraction).append(two);
    }
    // Adds the zero pairs between the point and the first stored pair; exponent -2 needs one of
    // them.
    for (int p = exponent; p < -1; ++p)
        fraction.insert(0, "00");
    // When there is no digit other than zero, the search finds nothing, and the minimum turns that
    // result into erasing the whole string.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return (negative ? "-" : "") + (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
}

// The bind's value as the server reads it; false when the buffer does not fit its type.
bool readBind(const BindH& b, standin::Value& value)
{
    // The null indicator is tested first because the buffer's content has no meaning for a null
    // value.
    if (b.ind && *b.ind == OCI_IND_NULL) {
        value.reset();
        return true;
    }
    const char* data = static_cast<const char*>(b.value);
    switch (b.type) {
    case SQLT_CHR:
    case SQLT_LNG:
    case SQLT_BIN:
    case SQLT_LBI:
        // Character and binary binds must supply a length, and it may not exceed the declared
        // buffer size. The text is taken by length and needs no terminator.
        if (!b.alen || sb8(*b.alen) > b.size)
            return false;
        value = std::string(data, *b.alen);
        return true;
    case SQLT_INT: {
        // Only 64-bit integers are accepted.
        if (b.size != 8)
            return false;
        std::int64_t n;
        std::memcpy(&n, data, 8);
        value = std::to_string(n);
        return true;
    }
    case SQLT_FLT: {
        if (b.size != 8)
            return false;
        double n;
        std::memcpy(&n, data, 8);
        char text[64];
        // Gives the shortest text that reads back as the same double, so 0.1 is recorded as "0.1".
        auto result = std::to_chars(text, text + sizeof text, n);
        value = std::string(text, result.ptr);
        return true;
    }
    case SQLT_ODT: {
        if (b.size != sizeof(Date))
            return false;
        Date d;
        // Copied out rather than accessed through a cast, so the caller's buffer need not be
        // aligned for the structure.
        std::memcpy(&d, data, sizeof d);
        value = formatDate(d);
        return true;
    }
    case SQLT_VNU:
        // The first byte is the length of the number, at least 1 for zero and at most 21 in a
        // 22-byte buffer.
        if (b.size != 22 || data[0] < 1 || data[0] > 21)
            return false;
        value = numberText(reinterpret_cast<const unsigned char*>(data));
        return true;
    default:
        return false;
    }
}

// Writes a value into one element of a bind or define buffer; returns the ORA code of a failure (1406 for
// truncation, 1722 for a number that does not convert, 932 for a type that cannot receive the value).
int writeValue(const standin::Value& value, ub2 type, void* buffer, sb8 size, sb2* ind, ub4* length, ub2* rcode)
{
    // Cleared before anything else, so an element that fits reports 0 even when its array still
    // holds a code from an earlier row.
    if (rcode)
        *rcode = 0;
    // A null value can be reported only through the indicator; without one the result is 1405. The
    // buffer and the length are left as they were.
    if (!value) {
        if (!ind)
            return 1405;
        *ind = OCI_IND_NULL;
        return 0;
    }
    if (ind)
        *ind = OCI_IND_NOTNULL;
    char* out = static_cast<char*>(buffer);
    switch (type) {
    case SQLT_CHR:
    case SQLT_LNG:
    case SQLT_BIN:
    case SQLT_LBI: {
        // Copies what fits and reports the rest as truncation. A value of 10 bytes in a buffer of
        // 4 leaves 4 bytes, length 4, indicator 10 and code 1406. No terminator is added.
        const sb8 n = std::min<sb8>(sb8(value->size()), size);
        std::memcpy(out, value->data(), std::size_t(n));
        if (length)
            *length = ub4(n);
        if (n < sb8(value->size())) {
            // A truncated value's indicator carries its full length. Above 32767 that does not fit
            // in an sb2, and -2 stands in its place.
            if (ind)
                *ind = value->size() > 32767 ? sb2(-2) : sb2(value->size());
            if (rcode)
                *rcode = 1406;
            return 1406;
        }
        return 0;
    }
    case SQLT_INT: {
        std::int64_t n = 0;
        // Parsing ends at the first character that does not belong to an integer, so "12.5" is
        // delivered as 12. Only a text with no leading integer, or one out of range, gives 1722.
        const auto r = std::from_chars(value->data(), value->data() + value->size(), n);
        if (r.ec != std::errc() || size != 8)
            return 1722;
        std::memcpy(out, &n, 8);
        if (length)
            *length = 8;
        return 0;
    }
    case SQLT_FLT: {
        double n = 0;
        const auto r = std::from_chars(value->data(), value->data() + value->size(), n);
        if (r.ec != std::errc() || size != 8)
            return 1722;
        std::memcpy(out, &n, 8);
        if (length)
            *length = 8;
        return 0;
    }
    case SQLT_VNU: {
        // An empty form covers both a text that is no number and one with too many digits.
        const std::string form = numberForm(*value);
        if (form.empty() || size != 22)
            return 1722;
        // Writes only the bytes in use; the rest of the 22-byte buffer keeps its old content.
        std::memcpy(out, form.data(), form.size());
        if (length)
            *length = ub4(form.size());
        return 0;
    }
    case SQLT_BFLOAT: {
        float n = 0;
        const auto r = std::from_chars(value->data(), value->data() + value->size(), n);
        if (r.ec != std::errc() || size != 4)
            return 1722;
        std::memcpy(out, &n, 4);
        if (length)
            *length = 4;
        return 0;
    }
    case SQLT_BOL: {
        // Scripted booleans must be spelled exactly "TRUE" or "FALSE" in upper case.
        if (size != sizeof(boolean) || (*value != "TRUE" && *value != "FALSE"))
            return 932;
        const boolean flag = *value == "TRUE" ? 1 : 0;
        std::memcpy(out, &flag, sizeof flag);
        if (length)
            *length = sizeof flag;
        return 0;
    }
    case SQLT_BDOUBLE: {
        double n = 0;
        const auto r = std::from_chars(value->data(), value->data() + value->size(), n);
        if (r.ec != std::errc() || size != 8)
            return 1722;
        std::memcpy(out, &n, 8);
        if (length)
            *length = 8;
        return 0;
    }
    case SQLT_ODT: {
        Date d;
        // The script may leave out the time, in which case parseDate() sets it to midnight.
        if (!parseDate(*value, d) || size != sizeof d)
            return 932;
        std::memcpy(out, &d, sizeof d);
        if (length)
            *length = sizeof d;
        return 0;
    }
    default:
        return 932;
    }
}

// The external types a column of the described type can be defined as.
bool definable(ub2 columnType, ub2 defineType)
{
    switch (columnType) {
    case SQLT_NUM:
        return defineType == SQLT_INT || defineType == SQLT_FLT || defineType == SQLT_VNU || defineType == SQLT_CHR;
    case SQLT_IBFLOAT:
        return defineType == SQLT_BFLOAT || defineType == SQLT_FLT || defineType == SQLT_CHR;
    case SQLT_IBDOUBLE:
        return defineType == SQLT_BDOUBLE || defineType == SQLT_FLT || defineType == SQLT_CHR;
    case SQLT_DAT:
        return defineType == SQLT_ODT || defineType == SQLT_CHR;
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
        // A nonzero descriptor type means that any of the three datetime descriptors is accepted,
        // not only the one that matches the column.
        return defineType == SQLT_ODT || defineType == SQLT_CHR || descriptorTypeOf(defineType) != 0;
    case SQLT_BIN:
        return defineType == SQLT_BIN || defineType == SQLT_CHR;
    case SQLT_LNG:
        return defineType == SQLT_LNG || defineType == SQLT_CHR;
    case SQLT_LBI:
        return defineType == SQLT_LBI || defineType == SQLT_BIN;
    case SQLT_CLOB:
        return defineType == SQLT_CLOB;
    case SQLT_BOL:
        return defineType == SQLT_BOL;
    case SQLT_BLOB:
        return defineType == SQLT_BLOB;
    case SQLT_REF:
        return defineType == SQLT_REF;
    case SQLT_BFILE:
        return defineType == SQLT_BFILE;
    case SQLT_RSET:
        return defineType == SQLT_RSET;
    case SQLT_JSON:
        return defineType == SQLT_CLOB;
    // Any type not listed can be fetched as text only.
    default:
        return defineType == SQLT_CHR;
    }
}

// Objects and collections are defined as objects; XMLType may also arrive as a CLOB.
bool definable(const standin::Column& column, ub2 defineType)
{
    if (column.type == SQLT_NTY)
        return defineType == SQLT_NTY || (defineType == SQLT_CLOB && column.typeName == "XMLTYPE");
    return definable(column.type, defineType);
}

// Counts a text's length in UTF-16 code units, the unit in which CLOB lengths are reported here.
// Characters of four bytes count as two units, so a text of one 1-byte, one 2-byte and one 4-byte
// character has 7 bytes and 4 units.
std::size_t utf16Units(const std::string& utf8)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte alone tells the length of the sequence, so the text has to be valid UTF-8.
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

// Fails a call that reaches the server once the connection is lost; OCI_SUCCESS while it stands.
sword serverCall(ErrorH* err)
{
    State& s = state();
    if (!s.lostCode)
        return OCI_SUCCESS;
    // The first failing call gets the code of the loss and later ones get the follow-up code.
    // After killSession() that means 28 once and then 1012. Only calls that come through here use
    // up the first report.
    if (s.lostReported && s.laterCode)
        return fail(err, s.laterCode, s.laterMessage);
    s.lostReported = true;
    return fail(err, s.lostCode, s.lostMessage);
}

// Text as it comes through the database character set in the given form: a US7ASCII database keeps only
// ASCII unless the national form is used.
std::string throughCharset(const std::string& text, ub1 form)
{
    if (!state().singleByteDatabase || form == SQLCS_NCHAR)
        return text;
    std::string converted;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Steps over whole UTF-8 sequences, so each character outside ASCII becomes one question
        // mark regardless of its length in bytes.
        const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        converted.push_back(n == 1 ? text[i] : '?');
        i += n;
    }
    return converted;
}

// Notes a misuse and returns false when no session has begun. Some callers fail on that result,
// while others want only the note.
bool checkSession(SvcH* svc, const char* where)
{
    if (!svc || !svc->session || !svc->session->begun) {
        misuse(std::string(where) + ": no session begun on the service context");
        return false;
    }
    return true;
}

}  // namespace

namespace standin {

// Compares the name exactly as it was bound, including case and any colon. The pointer leads into
// this Execution and lasts only as long as it does.
const Bound* Execution::bind(const std::string& name) const
{
    for (const Bound& b : binds)
        if (b.name == name)
            return &b;
    return nullptr;
}

// Brings scripts, records and the account back to their defaults between tests. Live handles, the
// environment and its recorded settings are kept, because a client under test may go on using
// them.
void reset()
{
    State& s = state();
    Lock lock(s.mutex);
    s.rules.clear();
    s.user = "scott";
    s.password = "tiger";
    s.databases = {"ORCL"};
    s.banner = "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production";
    s.lostCode = 0;
    s.laterCode = 0;
    s.lostReported = false;
    s.temporaryLobs = 0;
    s.singleByteDatabase = false;
    s.logonWarningCode = 0;
    s.logonWarningMessage.clear();
    s.calls.clear();
    s.misuse.clear();
    s.unexpected.clear();
    s.executions.clear();
    s.breakRequested = false;
}

// The text is looked for anywhere in the SQL, with case taken into account. Rules are tried in the
// order they were added, and a rule is not used up by matching.
void onStatement(const std::string& contains, Result result)
{
    Lock lock(state().mutex);
    state().rules.emplace_back(contains, std::move(result));
}

// At logon the user is compared without regard to case and the password exactly.
void setAccount(const std::string& user, const std::string& password)
{
    Lock lock(state().mutex);
    state().user = user;
    state().password = password;
}

// Names must be given in upper case, because OCIServerAttach converts the requested name to upper
// case before it searches this list.
void setDatabases(const std::vector<std::string>& names)
{
    Lock lock(state().mutex);
    state().databases = names;
}

// A nonzero code makes every accepted logon return success with information; zero turns that off.
void setLogonWarning(int code, const std::string& message)
{
    Lock lock(state().mutex);
    state().logonWarningCode = code;
    state().logonWarningMessage = message;
}

void setServerBanner(const std::string& banner)
{
    Lock lock(state().mutex);
    state().banner = banner;
}

// From now on calls that reach the server fail, first with code and then, if laterCode is not
// zero, with laterCode. Passing 0 as code brings the connection back.
void loseConnection(int code, const std::string& message, int laterCode, const std::string& laterMessage)
{
    Lock lock(state().mutex);
    State& s = state();
    s.lostCode = code;
    s.lostMessage = message;
    s.laterCode = laterCode;
    s.laterMessage = laterMessage;
    // Makes the next failing call count as the first again, also when a connection was lost
    // before.
    s.lostReported = false;
}

// Affects text binds and text columns that do not use the national character form; other data
// passes unchanged.
void setSingleByteDatabase(bool on)
{
    Lock lock(state().mutex);
    state().singleByteDatabase = on;
}

void killSession()
{
    // The lock is taken inside loseConnection(); taking it here as well would deadlock on the
    // mutex.
    loseConnection(28, "your session has been killed", 1012, "not logged on");
}

// LOBs marked temporary by a fetch and not yet freed with OCILobFreeTemporary. A count above zero
// at the end of a test points to a leak.
int temporaryLobs()
{
    Lock lock(state().mutex);
    return state().temporaryLobs;
}

// Returns a copy made under the lock, as the other record getters do, so a test can examine it
// while another thread is still making calls.
std::vector<std::string> calls()
{
    Lock lock(state().mutex);
    return state().calls;
}

std::vector<std::string> misuse()
{
    Lock lock(state().mutex);
    return state().misuse;
}

std::vector<std::string> unexpected()
{
    Lock lock(state().mutex);
    return state().unexpected;
}

std::vector<Execution> executions()
{
    Lock lock(state().mutex);
    return state().executions;
}

// Lets a test look for leaked handles of one type. The current environment is left out because it
// may stay open for the whole process.
int liveHandles(std::uint32_t type)
{
    Lock lock(state().mutex);
    return int(std::count_if(state().live.begin(), state().live.end(),
                             [&](Handle* h) { return h->type == type && h != state().environment; }));
}

std::uint32_t environmentMode()
{
    Lock lock(state().mutex);
    return state().envMode;
}

ub2 environmentCharset()
{
    Lock lock(state().mutex);
    return state().envCharset;
}

ub2 environmentNcharset()
{
    Lock lock(state().mutex);
    return state().envNcharset;
}

// Lets a test thread wait until an execute on another thread is really waiting before it sends a
// break. It returns at once if that is already so, and waits for as long as no execute blocks.
void waitUntilBlocked()
{
    Lock lock(state().mutex);
    // The wait releases the mutex, without which the other thread could not get into
    // OCIStmtExecute to set the flag.
    state().changed.wait(lock, [] { return state().blocked; });
}

}  // namespace standin

// The C interface, as the client library exports it.
extern "C" {

void OCIClientVersion(sword* major, sword* minor, sword* update, sword* patch, sword* portUpdate)
{
    // The release reported can be scripted from outside the process, for a client that is too old.
    *major = 19;
    *minor = 3;
    // Only the parts that can be read are replaced: "11.2" sets both numbers, while "11" sets the
    // major one and leaves the minor at 3.
    if (const char* scripted = std::getenv("STANDIN_CLIENT_VERSION"))
        std::sscanf(scripted, "%d.%d", major, minor);
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}

// The memory callbacks are accepted and ignored. Mode and character sets are kept so that a test
// can check what the client asked for.
sword OCIEnvNlsCreate(Env** env, ub4 mode, void*, MallocCallback, ReallocCallback, FreeCallback, size_t, void**,
                      ub2 charset, ub2 ncharset)
{
    Lock lock(state().mutex);
    State& s = state();
    s.envMode = mode;
    s.envCharset = charset;
    s.envNcharset = ncharset;
    auto* handle = new Handle(OCI_HTYPE_ENV);
    s.live.insert(handle);
    // With several environments the last one created is remembered, and earlier ones then count in
    // liveHandles().
    s.environment = handle;
    *env = reinterpret_cast<Env*>(handle);
    log("OCIEnvNlsCreate");
    return OCI_SUCCESS;
}

sword OCIHandleAlloc(const void* parent, void** handle, ub4 type, size_t, void**)
{
    Lock lock(state().mutex);
    // The parent has to be the environment; a handle of another type is noted as misuse and
    // refused.
    if (!as<Handle>(parent, OCI_HTYPE_ENV, "OCIHandleAlloc"))
        return OCI_INVALID_HANDLE;
    Handle* made = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR:
        made = make<ErrorH>();
        break;
    case OCI_HTYPE_SERVER:
        made = make<ServerH>();
        break;
    case OCI_HTYPE_SVCCTX:
        made = make<SvcH>();
        break;
    case OCI_HTYPE_SESSION:
        made = make<SessionH>();
        break;
    case OCI_HTYPE_STMT:
        made = make<StmtH>();
        break;
    default:
        misuse("OCIHandleAlloc: unsupported type " + std::to_string(type));
        return OCI_ERROR;
    }
    *handle = made;
    log("OCIHandleAlloc type=" + std::to_string(type));
    return OCI_SUCCESS;
}

sword OCIHandleFree(void* handle, ub4 type)
{
    Lock lock(state().mutex);
    auto* h = as<Handle>(handle, type, "OCIHandleFree");
    if (!h)
        return OCI_INVALID_HANDLE;
    // The wrong way of freeing is noted, but the statement is destroyed all the same, together
    // with its binds and defines.
    if (type == OCI_HTYPE_STMT && static_cast<StmtH*>(h)->fromPrepare)
        misuse("OCIHandleFree: a prepared statement must be released with OCIStmtRelease");
    // Forgets the pointer before the handle goes away, so that a later handle at the same address
    // is not mistaken for the environment.
    if (type == OCI_HTYPE_ENV)
        state().environment = nullptr;
    log("OCIHandleFree type=" + std::to_string(type));
    destroy(h);
    return OCI_SUCCESS;
}

sword OCIDescriptorAlloc(const void* parent, void** descriptor, ub4 type, size_t, void**)
{
    Lock lock(state().mutex);
    if (!as<Handle>(parent, OCI_HTYPE_ENV, "OCIDescriptorAlloc"))
        return OCI_INVALID_HANDLE;
    // Parameter descriptors are not offered here; they come from OCIParamGet.
    if (type == OCI_DTYPE_LOB) {
        *descriptor = make<LobD>();
    } else if (type == OCI_DTYPE_FILE) {
        *descriptor = make<FileD>();
    } else if (isDateTimeDescriptor(type)) {
        // Registered by hand because make() cannot pass on the descriptor type.
        auto* d = new DateTimeD(type);
        state().live.insert(d);
        *descriptor = d;
    } else {
        misuse("OCIDescriptorAlloc: unsupported type " + std::to_string(type));
        return OCI_ERROR;
    }
    return OCI_SUCCESS;
}

// The type must be the one the descriptor was allocated with, otherwise as() refuses it and
// nothing is freed.
sword OCIDescriptorFree(void* descriptor, ub4 type)
{
    Lock lock(state().mutex);
    auto* h = as<Handle>(descriptor, type, "OCIDescriptorFree");
    if (!h)
        return OCI_INVALID_HANDLE;
    destroy(h);
    return OCI_SUCCESS;
}

sword OCIErrorGet(void* handle, ub4 record, text*, sb4* code, text* buffer, ub4 size, ub4 type)
{
    Lock lock(state().mutex);
    auto* err = as<ErrorH>(handle, OCI_HTYPE_ERROR, "OCIErrorGet");
    if (!err || type != OCI_HTYPE_ERROR)
        return OCI_INVALID_HANDLE;
    // There is at most one record, so a caller that loops over the records ends at the second. A
    // handle that never saw a failure has none.
    if (record != 1 || err->code == 0)
        return OCI_NO_DATA;
    *code = err->code;
    // A long message is cut to leave room for the terminator; size includes that byte and must be
    // at least 1.
    const std::size_t n = std::min<std::size_t>(err->message.size(), size - 1);
    std::memcpy(buffer, err->message.data(), n);
    buffer[n] = 0;
    return OCI_SUCCESS;
}

sword OCIAttrSet(void* handle, ub4 handleType, void* value, ub4 size, ub4 attribute, Error* errp)
{
    Lock lock(state().mutex);
    if (!as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIAttrSet error handle"))
        return OCI_INVALID_HANDLE;
    switch (handleType) {
    case OCI_HTYPE_SVCCTX: {
        auto* svc = as<SvcH>(handle, OCI_HTYPE_SVCCTX, "OCIAttrSet");
        if (!svc)
            return OCI_INVALID_HANDLE;
        if (attribute == OCI_ATTR_SERVER) {
            // A value that is not a live server handle is noted by as() and stored as null, so the
            // service context then counts as having no server. The session below works the same
            // way.
            svc->server = as<ServerH>(value, OCI_HTYPE_SERVER, "OCIAttrSet server");
        } else if (attribute == OCI_ATTR_SESSION) {
            svc->session = as<SessionH>(value, OCI_HTYPE_SESSION, "OCIAttrSet session");
        } else {
            misuse("OCIAttrSet: service context attribute " + std::to_string(attribute));
            return OCI_ERROR;
        }
        break;
    }
    case OCI_HTYPE_SESSION: {
        auto* session = as<SessionH>(handle, OCI_HTYPE_SESSION, "OCIAttrSet");
        if (!session)
            return OCI_INVALID_HANDLE;
        // The length comes from size, so the caller's text needs no terminator.
        const std::string textValue(static_cast<const char*>(value), size);
        if (attribute == OCI_ATTR_USERNAME)
            session->user = textValue;
        else if (attribute == OCI_ATTR_PASSWORD)
            session->password = textValue;
        else
            misuse("OCIAttrSet: session attribute " + std::to_string(attribute));
        break;
    }
    case OCI_HTYPE_BIND:
    case OCI_HTYPE_DEFINE: {
        // Bind and define handles are not in live, so they are found by comparing addresses over
        // all live statements. The caller's pointer is never read through unless it matches one of
        // them.
        ub1* form = nullptr;
        for (Handle* h : state().live) {
            if (h->type != OCI_HTYPE_STMT)
                continue;
            auto* stmt = static_cast<StmtH*>(h);
            for (const auto& b : stmt->binds)
                if (handleType == OCI_HTYPE_BIND && static_cast<void*>(b.get()) == handle)
                    form = &b->form;
            for (const auto& [position, d] : stmt->defines)
                if (handleType == OCI_HTYPE_DEFINE && static_cast<void*>(d.get()) == handle)
                    form = &d->form;
        }
        if (!form || attribute != OCI_ATTR_CHARSET_FORM) {
            misuse("OCIAttrSet: attribute " + std::to_string(attribute) + " of bind or define handle");
            return OCI_INVALID_HANDLE;
        }
        // Takes effect later: a bind's form is used at execute and a define's form at fetch.
        std::memcpy(form, value, sizeof(ub1));
        log("OCIAttrSet charset form=" + std::to_string(*form));
        break;
    }
    case OCI_HTYPE_STMT: {
        auto* stmt = as<StmtH>(handle, OCI_HTYPE_STMT, "OCIAttrSet");
        if (!stmt)
            return OCI_INVALID_HANDLE;
        if (attribute != OCI_ATTR_PREFETCH_ROWS) {
            misuse("OCIAttrSet: statement attribute " + std::to_string(attribute));
            return OCI_ERROR;
        }
        std::memcpy(&stmt->prefetch, value, sizeof(ub4));
        log("OCIAttrSet prefetch=" + std::to_string(stmt->prefetch));
        break;
    }
    default:
        misuse("OCIAttrSet: handle type " + std::to_string(handleType));
        return OCI_ERROR;
    }
    return OCI_SUCCESS;
}

sword OCIAttrGet(const void* handle, ub4 handleType, void* value, ub4* size, ub4 attribute, Error* errp)
{
    Lock lock(state().mutex);
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIAttrGet error handle");
    if (!err)
        return OCI_INVALID_HANDLE;
    // Writes exactly as many bytes as the value passed in has. The casts in the calls below
    // therefore fix the width the caller's variable must have, and changing one would overwrite or
    // leave out bytes.
    auto put = [&](auto v) { std::memcpy(value, &v, sizeof v); };
    switch (handleType) {
    case OCI_HTYPE_STMT: {
        auto* stmt = as<StmtH>(handle, OCI_HTYPE_STMT, "OCIAttrGet");
        if (!stmt)
            return OCI_INVALID_HANDLE;
        switch (attribute) {
        case OCI_ATTR_STMT_TYPE:
            put(ub2(stmt->statementType));
            return OCI_SUCCESS;
        case OCI_ATTR_PARAM_COUNT:
            // The number of columns is known only after a successful execute. Before that this is
            // an ordinary error, not a misuse.
            if (!stmt->executed)
                return fail(err, 24338, "statement handle not executed");
            // Zero columns is how a caller sees that the statement returns no rows.
            put(ub4(stmt->result ? stmt->result->columns.size() : 0));
            return OCI_SUCCESS;
        case OCI_ATTR_ROWS_FETCHED:
            put(ub4(stmt->rowsFetched));
            return OCI_SUCCESS;
        case OCI_ATTR_UB8_ROW_COUNT:
            put(ub8(stmt->rowCount));
            return OCI_SUCCESS;
        case OCI_ATTR_PARSE_ERROR_OFFSET:
            put(ub2(stmt->parseOffset));
            return OCI_SUCCESS;
        default:
            break;
        }
        break;
    }
    case OCI_DTYPE_PARAM: {
        auto* param = as<ParamD>(handle, OCI_DTYPE_PARAM, "OCIAttrGet");
        if (!param)
            return OCI_INVALID_HANDLE;
        // Refers to the result the descriptor shares, so it describes the execute that preceded
        // OCIParamGet even if the statement has run again since.
        const standin::Column& c = param->result->columns[param->index];
        switch (attribute) {
        // Hands out a pointer into the result instead of a copy. The caller must not free it and
        // should use the returned size.
        case OCI_ATTR_NAME:
            *static_cast<const char**>(value) = c.name.c_str();
            *size = ub4(c.name.size());
            return OCI_SUCCESS;
        case OCI_ATTR_DATA_TYPE:
            put(ub2(c.type));
            return OCI_SUCCESS;
        case OCI_ATTR_DATA_SIZE:
            put(ub2(c.size));
            return OCI_SUCCESS;
        case OCI_ATTR_CHAR_SIZE:
            put(ub2(c.charSize));
            return OCI_SUCCESS;
        case OCI_ATTR_PRECISION:
            put(sb2(c.precision));
            return OCI_SUCCESS;
        case OCI_ATTR_SCALE:
            put(sb1(c.scale));
            return OCI_SUCCESS;
        case OCI_ATTR_IS_NULL:
            put(ub1(c.nullable ? 1 : 0));
            return OCI_SUCCESS;
        case OCI_ATTR_CHARSET_FORM:
            put(ub1(c.charsetForm));
            return OCI_SUCCESS;
        case OCI_ATTR_TYPE_NAME:
        case OCI_ATTR_SCHEMA_NAME: {
            // Only named types and REFs have them.
            if (c.type != SQLT_NTY && c.type != SQLT_REF)
                return fail(err, 24328, "illegal attribute value");
            const std::string& name = attribute == OCI_ATTR_TYPE_NAME ? c.typeName : c.schemaName;
            *static_cast<const char**>(value) = name.c_str();
            *size = ub4(name.size());
            return OCI_SUCCESS;
        }
        default:
            break;
        }
        break;
    }
    case OCI_HTYPE_SERVER: {
        auto* server = as<ServerH>(handle, OCI_HTYPE_SERVER, "OCIAttrGet");
        if (!server)
            return OCI_INVALID_HANDLE;
        if (attribute == OCI_ATTR_SERVER_STATUS) {
            // Answered from local state without going through serverCall(), so asking for the
            // status does not use up the first report of a lost connection.
            put(ub4(server->attached && !state().lostCode ? OCI_SERVER_NORMAL : 0));
            return OCI_SUCCESS;
        }
        break;
    }
    case OCI_HTYPE_SESSION: {
        auto* session = as<SessionH>(handle, OCI_HTYPE_SESSION, "OCIAttrGet");
        if (!session)
            return OCI_INVALID_HANDLE;
        if (attribute == OCI_ATTR_TRANSACTION_IN_PROGRESS) {
            put(ub4(session->inTransaction ? 1 : 0));
            return OCI_SUCCESS;
        }
        break;
    }
    default:
        break;
    }
    // Reached by each branch above that did not recognise the attribute. The misuse entry names
    // both numbers, which shows what would have to be added.
    misuse("OCIAttrGet: attribute " + std::to_string(attribute) + " of handle type " + std::to_string(handleType));
    return OCI_ERROR;
}

sword OCIServerAttach(Server* server, Error* errp, const text* database, sb4 length, ub4 mode)
{
    Lock lock(state().mutex);
    auto* srv = as<ServerH>(server, OCI_HTYPE_SERVER, "OCIServerAttach");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIServerAttach error handle");
    if (!srv || !err)
        return OCI_INVALID_HANDLE;
    // The name is taken by its length and needs no terminator.
    const std::string name(reinterpret_cast<const char*>(database), std::size_t(length));
    log("OCIServerAttach " + name + " mode=" + std::to_string(mode));
    const auto& known = state().databases;
    // An unknown name is an expected failure with code 12154 and no misuse. Because the requested
    // name is converted to upper case, "orcl" finds "ORCL".
    if (std::find(known.begin(), known.end(), upper(name)) == known.end())
        return fail(err, 12154, "TNS:could not resolve the connect identifier specified");
    srv->attached = true;
    return OCI_SUCCESS;
}

sword OCIServerDetach(Server* server, Error* errp, ub4)
{
    Lock lock(state().mutex);
    auto* srv = as<ServerH>(server, OCI_HTYPE_SERVER, "OCIServerDetach");
    if (!srv || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIServerDetach error handle"))
        return OCI_INVALID_HANDLE;
    // Noted only; the call still succeeds and leaves the server detached.
    if (!srv->attached)
        misuse("OCIServerDetach: server not attached");
    srv->attached = false;
    log("OCIServerDetach");
    return OCI_SUCCESS;
}

sword OCISessionBegin(SvcCtx* svcp, Error* errp, Session* sessionp, ub4 credentials, ub4 mode)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCISessionBegin");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCISessionBegin error handle");
    auto* session = as<SessionH>(sessionp, OCI_HTYPE_SESSION, "OCISessionBegin session");
    if (!svc || !err || !session)
        return OCI_INVALID_HANDLE;
    log("OCISessionBegin cred=" + std::to_string(credentials) + " mode=" + std::to_string(mode));
    // Server and session must both be set on the service context before the logon. A violation is
    // noted, and the logon continues.
    if (!svc->server || !svc->server->attached || svc->session != session)
        misuse("OCISessionBegin: service context lacks its attached server or this session");
    // Only logons with user and password are compared with the scripted account; other kinds of
    // credentials are accepted as they are.
    if (credentials == OCI_CRED_RDBMS &&
        (upper(session->user) != upper(state().user) || session->password != state().password))
        return fail(err, 1017, "invalid username/password; logon denied");
    session->begun = true;
    if (state().logonWarningCode) {
        // Used here only to store the message. The session has begun, so the call reports success
        // with information and not the error fail() returns.
        fail(err, state().logonWarningCode, state().logonWarningMessage);
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

sword OCISessionEnd(SvcCtx* svcp, Error* errp, Session* sessionp, ub4)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCISessionEnd");
    auto* session = as<SessionH>(sessionp, OCI_HTYPE_SESSION, "OCISessionEnd session");
    if (!svc || !session || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCISessionEnd error handle"))
        return OCI_INVALID_HANDLE;
    // Prepared statements have to be released before their session ends. Each one that still lives
    // is noted with its SQL, whichever session it was prepared on.
    for (Handle* h : state().live)
        if (h->type == OCI_HTYPE_STMT && static_cast<StmtH*>(h)->fromPrepare)
            misuse("OCISessionEnd: prepared statement still alive: " + static_cast<StmtH*>(h)->sql);
    // Cleared before the connection is tested, so the session counts as ended even when the call
    // returns the error of a lost connection.
    session->begun = false;
    log("OCISessionEnd");
    // errp has already been accepted by as(), which makes the plain cast valid.
    return serverCall(static_cast<ErrorH*>(static_cast<void*>(errp)));
}

#ifndef STANDIN_WITHOUT_SERVER_VERSION
// Defining STANDIN_WITHOUT_SERVER_VERSION leaves this export out of the build, and its signature
// check below with it, which gives a client library without the function.
sword OCIServerVersion(void* handle, Error* errp, text* buffer, ub4 size, ub1 handleType)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(handle, OCI_HTYPE_SVCCTX, "OCIServerVersion");
    if (!svc || handleType != OCI_HTYPE_SVCCTX || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIServerVersion error"))
        return OCI_INVALID_HANDLE;
    // The result is not used: a missing session is noted, and the banner is returned anyway.
    checkSession(svc, "OCIServerVersion");
    const std::string& banner = state().banner;
    // Cuts the banner to leave room for the terminator, so size must be at least 1.
    const std::size_t n = std::min<std::size_t>(banner.size(), size - 1);
    std::memcpy(buffer, banner.data(), n);
    buffer[n] = 0;
    log("OCIServerVersion");
    return OCI_SUCCESS;
}
#endif

// Accepts any SQL without judging it; a text that no rule covers fails only at execute. The caller
// owns the new statement and ends it with OCIStmtRelease.
sword OCIStmtPrepare2(SvcCtx* svcp, Stmt** stmtp, Error* errp, const text* sql, ub4 length, const text*, ub4,
                      ub4 language, ub4)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCIStmtPrepare2");
    if (!svc || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIStmtPrepare2 error handle"))
        return OCI_INVALID_HANDLE;
    checkSession(svc, "OCIStmtPrepare2");
    if (language != OCI_NTV_SYNTAX)
        misuse("OCIStmtPrepare2: language " + std::to_string(language));
    auto* stmt = make<StmtH>();
    stmt->fromPrepare = true;
    // Copied by length, so the caller's text may go away after the call.
    stmt->sql.assign(reinterpret_cast<const char*>(sql), length);
    stmt->statementType = statementTypeOf(stmt->sql);
    *stmtp = reinterpret_cast<Stmt*>(stmt);
    log("OCIStmtPrepare2 " + stmt->sql);
    return OCI_SUCCESS;
}

sword OCIStmtRelease(Stmt* stmtp, Error* errp, const text*, ub4, ub4)
{
    Lock lock(state().mutex);
    auto* stmt = as<StmtH>(stmtp, OCI_HTYPE_STMT, "OCIStmtRelease");
    if (!stmt || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIStmtRelease error handle"))
        return OCI_INVALID_HANDLE;
    // Noted only; the statement is destroyed either way.
    if (!stmt->fromPrepare)
        misuse("OCIStmtRelease: statement was not prepared with OCIStmtPrepare2");
    log("OCIStmtRelease");
    // Takes the binds and defines with it, so the Bind* and Define* pointers obtained from this
    // statement end here. Descriptors from OCIParamGet live on.
    destroy(stmt);
    return OCI_SUCCESS;
}

sword OCIBindByName2(Stmt* stmtp, Bind** bindp, Error* errp, const text* placeholder, sb4 length, void* value,
                     sb8 size, ub2 type, void* indicator, ub4* actualLength, ub2* returnCode, ub4 maxElements,
                     ub4* currentElements, ub4 mode)
{
    Lock lock(state().mutex);
    auto* stmt = as<StmtH>(stmtp, OCI_HTYPE_STMT, "OCIBindByName2");
    if (!stmt || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIBindByName2 error handle"))
        return OCI_INVALID_HANDLE;
    const std::string name(reinterpret_cast<const char*>(placeholder), std::size_t(length));
    // Only single values are supported; the binding is still made, as a single one.
    if (maxElements != 0 || currentElements)
        misuse("OCIBindByName2: array bind of " + name);
    // Only addresses are stored. The value is read at execute, so the caller can change its
    // variable between the bind and the execute.
    auto bind = std::make_unique<BindH>(
        BindH{name, value, size, type, static_cast<sb2*>(indicator), actualLength, returnCode});
    bind->mode = mode;
    *bindp = reinterpret_cast<Bind*>(bind.get());
    // Binding a name again replaces the earlier bind and destroys it, which ends the Bind*
    // returned for it. Names are compared exactly, so ":a" and ":A" are two binds.
    std::erase_if(stmt->binds, [&](const std::unique_ptr<BindH>& b) { return b->name == name; });
    stmt->binds.push_back(std::move(bind));
    log("OCIBindByName2 " + name + " type=" + std::to_string(type) + " size=" + std::to_string(size) +
        (mode == OCI_DATA_AT_EXEC ? " at-exec" : ""));
    return OCI_SUCCESS;
}

sword OCIBindDynamic(Bind* bindp, Error* errp, void* inContext, InBindCallback inCallback, void* outContext,
                     OutBindCallback outCallback)
{
    Lock lock(state().mutex);
    if (!as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIBindDynamic error handle"))
        return OCI_INVALID_HANDLE;
    BindH* bind = nullptr;
    // Searches all live statements by address, since a Bind* carries no tag that could be checked.
    for (Handle* h : state().live)
        if (h->type == OCI_HTYPE_STMT)
            for (const auto& b : static_cast<StmtH*>(h)->binds)
                if (reinterpret_cast<Bind*>(b.get()) == bindp)
                    bind = b.get();
    // Callbacks are accepted only for a bind declared with OCI_DATA_AT_EXEC, because execute looks
    // at them in that mode only.
    if (!bind || bind->mode != OCI_DATA_AT_EXEC) {
        misuse("OCIBindDynamic: not a bind made in OCI_DATA_AT_EXEC mode");
        return OCI_INVALID_HANDLE;
    }
    bind->inContext = inContext;
    bind->inCallback = inCallback;
    bind->outContext = outContext;
    bind->outCallback = outCallback;
    log("OCIBindDynamic " + bind->name);
    return OCI_SUCCESS;
}

sword OCIDefineByPos2(Stmt* stmtp, Define** definep, Error* errp, ub4 position, void* value, sb8 size, ub2 type,
                      void* indicator, ub4* length, ub2* returnCode, ub4)
{
    Lock lock(state().mutex);
    auto* stmt = as<StmtH>(stmtp, OCI_HTYPE_STMT, "OCIDefineByPos2");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIDefineByPos2 error handle");
    if (!stmt || !err)
        return OCI_INVALID_HANDLE;
    log("OCIDefineByPos2 " + std::to_string(position) + " type=" + std::to_string(type) +
        " size=" + std::to_string(size));
    // Columns are known only after an execute, so a define has to follow it. Positions start at 1.
    if (!stmt->executed || !stmt->result || position == 0 || position > stmt->result->columns.size()) {
        misuse("OCIDefineByPos2: no column " + std::to_string(position));
        return fail(err, 1007, "variable not in select list");
    }
    auto define = std::make_unique<DefineH>(
        DefineH{value, size, type, static_cast<sb2*>(indicator), length, returnCode, SQLCS_IMPLICIT, false, {}, nullptr});
    *definep = reinterpret_cast<Define*>(define.get());
    // A second define for the same position replaces the first and ends its Define*. Defines
    // survive another execute of the statement.
    stmt->defines[position] = std::move(define);
    return OCI_SUCCESS;
}

sword OCIStmtExecute(SvcCtx* svcp, Stmt* stmtp, Error* errp, ub4 iterations, ub4, const void*, void*, ub4)
{
    State& s = state();
    Lock lock(s.mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCIStmtExecute");
    auto* stmt = as<StmtH>(stmtp, OCI_HTYPE_STMT, "OCIStmtExecute");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIStmtExecute error handle");
    if (!svc || !stmt || !err)
        return OCI_INVALID_HANDLE;
    log("OCIStmtExecute iters=" + std::to_string(iterations));
    // Here a missing session ends the call with 1012, in addition to the note, because the session
    // is used further down.
    if (!checkSession(svc, "OCIStmtExecute"))
        return fail(err, 1012, "not logged on");
    if (!stmt->fromPrepare)
        misuse("OCIStmtExecute: statement was not prepared");
    const bool query = stmt->statementType == OCI_STMT_SELECT;
    // A query has to be executed with 0 iterations, so that no row is fetched before the defines
    // exist; other statements need at least one.
    if ((query && iterations != 0) || (!query && iterations == 0))
        misuse("OCIStmtExecute: iters=" + std::to_string(iterations) + " for " + stmt->sql);
    // Tested before the binds are read and before anything is recorded, so an execute on a lost
    // connection does not show up in executions().
    if (const sword lost = serverCall(err))
        return lost;

    standin::Execution execution;
    execution.sql = stmt->sql;
    // Names in this set are in upper case, which is why the bind's name is converted before the
    // lookup below.
    const std::set<std::string> returning =
        isDml(stmt->statementType) ? returningPlaceholders(stmt->sql) : std::set<std::string>();
    for (const auto& b : stmt->binds) {
        standin::Bound bound{b->name, b->type, b->size, std::nullopt, b->form};
        // Values returned by a DML statement can arrive only through callbacks, so an ordinary
        // bind for such a placeholder fails with 24369.
        if (returning.count(upper(b->name)) && b->mode != OCI_DATA_AT_EXEC)
            return fail(err, 24369, "required callbacks not registered for one or more bind handles");
        if (b->mode == OCI_DATA_AT_EXEC) {
            if (!b->inCallback || !b->outCallback)
                return fail(err, 24369, "required callbacks not registered for one or more bind handles");
            void* buffer = nullptr;
            ub4 length = 0;
            ub1 piece = 0;
            void* indicator = nullptr;
            // The callback runs while the mutex is held, so it must not call back into the
            // functions of this library; it would deadlock.
            if (b->inCallback(b->inContext, reinterpret_cast<Bind*>(b.get()), 0, 0, &buffer, &length, &piece,
                              &indicator) != OCI_CONTINUE)
                misuse("in-bind callback of " + b->name + " did not continue");
            // Without a buffer, or with a null indicator, the recorded value stays empty and
            // stands for NULL.
            if (buffer && !(indicator && *static_cast<sb2*>(indicator) == OCI_IND_NULL))
                bound.value = std::string(static_cast<const char*>(buffer), length);
        } else if (b->type == SQLT_RSET) {
            // The bind's buffer holds the cursor's handle. Nothing is read from it as a value; the
            // cursor receives its rows after the execute.
            auto* cursorHandle = static_cast<Stmt**>(b->value);
            auto* cursor = cursorHandle ? as<StmtH>(*cursorHandle, OCI_HTYPE_STMT, "REF CURSOR bind") : nullptr;
            if (cursor && cursor->fromPrepare)
                misuse("REF CURSOR bind: the handle must come from OCIHandleAlloc");
        } else if (!readBind(*b, bound.value)) {
            // The execution continues and is recorded with no value for this bind.
            misuse("OCIStmtExecute: bind " + b->name + " has a buffer that does not fit its type");
        } else if (bound.value && (b->type == SQLT_CHR || b->type == SQLT_LNG)) {
            // Only binds of a text type are converted, so the record shows what the database would
            // have received and not what the caller sent.
            bound.value = throughCharset(*bound.value, b->form);
        }
        execution.binds.push_back(bound);
    }
    const auto rule = std::find_if(s.rules.begin(), s.rules.end(),
                                   [&](const auto& r) { return stmt->sql.find(r.first) != std::string::npos; });
    if (rule == s.rules.end()) {
        // A statement nobody scripted appears in both lists and fails with 900, so a forgotten
        // rule shows up even when the client swallows the error.
        s.unexpected.push_back(stmt->sql);
        s.executions.push_back(execution);
        return fail(err, 900, "invalid SQL statement");
    }
    // A copy, so what follows no longer depends on the rule. The iterator must not be used after
    // the lock is released, since an action or another thread may add rules and move them.
    execution.answer = rule->second;
    if (execution.answer.action) {
        auto action = execution.answer.action;
        // Released so that the action can call the standin functions or this library without
        // deadlock. The action is a separate copy that stays alive while it runs.
        lock.unlock();
        action(execution);
        // Has to be held again before the records and the statement are touched.
        lock.lock();
    }
    // Comes before the branches for blocking and errors, so cancelled and failing executions are
    // recorded as well.
    s.executions.push_back(execution);
    standin::Result& answer = execution.answer;

    // A failing execute leaves the statement unfetchable, even if an earlier one had succeeded.
    stmt->executed = false;
    stmt->parseOffset = 0;
    if (answer.blockUntilBreak) {
        s.blocked = true;
        s.blockedError = err;
        // Discards a break that arrived before this point, so only one sent while the call is
        // waiting ends it.
        s.breakRequested = false;
        s.changed.notify_all();
        // Waiting releases the mutex, which OCIBreak needs on another thread. The predicate guards
        // against wakeups that are not a break.
        s.changed.wait(lock, [&] { return s.breakRequested; });
        // The handshake is reset before returning, so the next waitUntilBlocked() waits for a new
        // blocked call.
        s.blocked = false;
        s.blockedError = nullptr;
        s.breakRequested = false;
        return fail(err, 1013, "user requested cancel of current operation");
    }
    if (answer.errorCode) {
        // Available to the caller as OCI_ATTR_PARSE_ERROR_OFFSET after the failure.
        stmt->parseOffset = ub2(answer.errorOffset);
        return fail(err, answer.errorCode, answer.errorMessage);
    }
    stmt->executed = true;
    // A new object for each execute. Overwriting the old one would change columns that earlier
    // ParamD descriptors still refer to.
    stmt->result = std::make_shared<standin::Result>(answer);
    stmt->nextRow = 0;
    stmt->rowsFetched = 0;
    stmt->rowCount = query ? 0 : answer.rowsProcessed;
    // checkSession() above guarantees that the session pointer is set.
    if (isDml(stmt->statementType))
        svc->session->inTransaction = true;
    for (const auto& b : stmt->binds) {
        if (b->type == SQLT_RSET) {
            const auto cursor = answer.cursors.find(b->name);
            auto* target = static_cast<StmtH*>(static_cast<void*>(*static_cast<Stmt**>(b->value)));
            // A cursor the script does not mention is reported as null, and so is one whose handle
            // no longer lives; the handle is left unchanged.
            if (cursor == answer.cursors.end() || !s.live.count(target)) {
                if (b->ind)
                    *b->ind = OCI_IND_NULL;
                continue;
            }
            // Makes the cursor look like an executed query, so the caller can describe, define and
            // fetch it without executing it.
            target->executed = true;
            target->statementType = OCI_STMT_SELECT;
            target->result = cursor->second;
            target->nextRow = 0;
            if (b->ind)
                *b->ind = OCI_IND_NOTNULL;
            continue;
        }
        const auto out = answer.outs.find(b->name);
        // Only binds the script gives a value for are written; the others are plain inputs and
        // keep their buffers.
        if (out == answer.outs.end())
            continue;
        if (b->mode == OCI_DATA_AT_EXEC) {
            // A returned value: the bind's owner says where it goes.
            void* buffer = nullptr;
            // Goes both ways: the callback sets it to the size of its buffer, and writeValue()
            // replaces that with the length written.
            ub4* length = nullptr;
            ub1 piece = 0;
            void* indicator = nullptr;
            ub2* rcode = nullptr;
            if (b->outCallback(b->outContext, reinterpret_cast<Bind*>(b.get()), 0, 0, &buffer, &length, &piece,
                               &indicator, &rcode) != OCI_CONTINUE ||
                !buffer || !length || !indicator) {
                misuse("out-bind callback of " + b->name + " gave no buffer");
                continue;
            }
            const int code = writeValue(out->second, b->type, buffer, sb8(*length), static_cast<sb2*>(indicator),
                                        length, rcode);
            // Ends the execute at the first value that does not fit; values written before it stay
            // in their buffers.
            if (code)
                return fail(err, code == 1406 ? 1406 : code, "returned value of " + b->name + " does not fit");
            continue;
        }
        const int code = writeValue(out->second, b->type, b->value, b->size, b->ind, b->alen, b->rcode);
        // A text too long for an ordinary output bind becomes 6502, the PL/SQL error, instead of
        // 1406. Other codes pass through.
        if (code == 1406)
            return fail(err, 6502, "PL/SQL: numeric or value error: character string buffer too small");
        if (code)
            return fail(err, code, "value of " + b->name + " does not convert");
    }
    // Comes last, so the output binds are filled when the caller receives the warning.
    if (answer.warningCode) {
        fail(err, answer.warningCode, answer.warningMessage);
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

sword OCIParamGet(const void* handle, ub4 handleType, Error* errp, void** param, ub4 position)
{
    Lock lock(state().mutex);
    auto* stmt = as<StmtH>(handle, OCI_HTYPE_STMT, "OCIParamGet");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIParamGet error handle");
    if (!stmt || !err || handleType != OCI_HTYPE_STMT)
        return OCI_INVALID_HANDLE;
    // Positions start at 1. One past the last column gives 24334, by which a caller can also find
    // the end of the list.
    if (!stmt->executed || !stmt->result || position == 0 || position > stmt->result->columns.size())
        return fail(err, 24334, "no descriptor for this position");
    // A new descriptor for each call, which the caller has to free with OCIDescriptorFree.
    auto* d = make<ParamD>();
    d->result = stmt->result;
    d->index = position - 1;
    *param = d;
    return OCI_SUCCESS;
}

sword OCIStmtFetch2(Stmt* stmtp, Error* errp, ub4 rows, ub2 orientation, sb4, ub4)
{
    Lock lock(state().mutex);
    auto* stmt = as<StmtH>(stmtp, OCI_HTYPE_STMT, "OCIStmtFetch2");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIStmtFetch2 error handle");
    if (!stmt || !err)
        return OCI_INVALID_HANDLE;
    log("OCIStmtFetch2 rows=" + std::to_string(rows));
    // Reset first, so a fetch that fails does not show the count of the one before.
    stmt->rowsFetched = 0;
    if (orientation != OCI_FETCH_NEXT)
        misuse("OCIStmtFetch2: orientation " + std::to_string(orientation));
    if (!stmt->executed || !stmt->result)
        return fail(err, 24338, "statement handle not executed");
    if (const sword lost = serverCall(err))
        return lost;
    const standin::Result& result = *stmt->result;
    // Checks the defines of all columns before any row moves, so a missing or unsuitable define
    // fails without consuming rows.
    for (std::size_t c = 1; c <= result.columns.size(); ++c) {
        if (!stmt->defines.count(ub4(c))) {
            misuse("OCIStmtFetch2: column " + std::to_string(c) + " not defined");
            return fail(err, 24374, "define not done before fetch or execute and fetch");
        }
        const DefineH& d = *stmt->defines[ub4(c)];
        const standin::Column& column = result.columns[c - 1];
        if (!definable(column, d.type))
            return fail(err, 932, "inconsistent datatypes: column " + std::to_string(c) + " defined as " +
                                      std::to_string(d.type));
        if ((d.type == SQLT_NTY || d.type == SQLT_REF) && !d.objectDefined)
            return fail(err, 24359, "OCIDefineObject not invoked for a Object type or Reference");
        // The define's type has to be the column's own, written "SCHEMA.NAME". An XMLType column
        // defined as a CLOB does not get here, because its define type is SQLT_CLOB.
        if (d.type == SQLT_NTY && d.objectType != column.schemaName + "." + column.typeName) {
            misuse("OCIStmtFetch2: column " + std::to_string(c) + " defined with type '" + d.objectType + "'");
            return fail(err, 21560, "argument type is null or invalid");
        }
        if (d.type == SQLT_NTY && !d.objectIndicators)
            misuse("OCIDefineObject: object defined without its null structures");
    }
    bool truncated = false;
    ub4 done = 0;
    // done is the index into the caller's arrays and nextRow the position in the result. With 5
    // rows and fetches of 2, the calls deliver 2, 2 and 1 rows, and the third returns OCI_NO_DATA.
    for (; done < rows && stmt->nextRow < result.rows.size(); ++done, ++stmt->nextRow) {
        const auto& row = result.rows[stmt->nextRow];
        for (std::size_t c = 0; c < result.columns.size(); ++c) {
            DefineH& d = *stmt->defines[ub4(c + 1)];
            const standin::Value& value = row[c];
            if (d.type == SQLT_NTY || d.type == SQLT_REF) {
                // The instance goes into the object cache, where the application frees it.
                void*& instance = static_cast<void**>(d.value)[done];
                // An empty slot receives a new instance. A filled one must hold a live instance,
                // which is then reused, so slots have to start as null and be set back to null
                // after OCIObjectFree.
                if (!instance) {
                    instance = make<ObjectI>();
                } else if (!as<ObjectI>(instance, standin::objectInstanceType, "object define")) {
                    return fail(err, 21560, "argument is null or invalid");
                }
                auto* object = static_cast<ObjectI*>(instance);
                object->nulls[0] = value ? OCI_IND_NOTNULL : OCI_IND_NULL;
                // Points into the instance itself, so the indicator cannot be read once the
                // instance has been freed.
                if (d.type == SQLT_NTY && d.objectIndicators)
                    d.objectIndicators[done] = object->nulls;
                // A REF reports null through the ordinary indicator array, whereas an object does
                // so through its null structure.
                if (d.type == SQLT_REF && d.ind)
                    d.ind[done] = object->nulls[0];
                continue;
            }
            if (d.type == SQLT_BFILE || d.type == SQLT_RSET) {
                // For these types the caller's array holds pointers to handles it allocated
                // beforehand, not values.
                void* target = static_cast<void**>(d.value)[done];
                if (d.size != sb8(sizeof(void*)))
                    misuse("define: element size is not a pointer");
                if (d.type == SQLT_BFILE && !as<FileD>(target, OCI_DTYPE_FILE, "BFILE define"))
                    return fail(err, 22275, "invalid LOB locator specified");
                if (d.type == SQLT_RSET) {
                    auto* cursor = as<StmtH>(target, OCI_HTYPE_STMT, "cursor define");
                    if (!cursor || cursor->fromPrepare)
                        return fail(err, 24337, "statement handle not prepared");
                    // Turns the caller's handle into an executed cursor with a default-constructed
                    // result of its own; the scripted value decides only whether it is null.
                    cursor->executed = true;
                    cursor->result = std::make_shared<standin::Result>();
                    cursor->nextRow = 0;
                }
                // Defines of this kind need an indicator array, as do the LOB and timestamp
                // defines below.
                d.ind[done] = value ? OCI_IND_NOTNULL : OCI_IND_NULL;
                continue;
            }
            if (d.type == SQLT_CLOB || d.type == SQLT_BLOB) {
                void* locator = static_cast<void**>(d.value)[done];
                auto* lob = as<LobD>(locator, OCI_DTYPE_LOB, "LOB define");
                if (!lob)
                    return fail(err, 22275, "invalid LOB locator specified");
                if (d.size != sb8(sizeof(void*)))
                    misuse("LOB define: element size is not a locator pointer");
                d.ind[done] = value ? OCI_IND_NOTNULL : OCI_IND_NULL;
                // A null LOB gets empty content, so nothing of the row fetched before remains in a
                // reused locator.
                lob->content = value.value_or(std::string());
                lob->isClob = d.type == SQLT_CLOB;
                // A temporary LOB not freed before its locator is reused stays on the server.
                // So does the CLOB the client converts an XMLType or JSON value into.
                lob->temporary = value && (result.columns[c].temporaryLobs || result.columns[c].type == SQLT_NTY ||
                                           result.columns[c].type == SQLT_JSON);
                // Counted once for each fetched value; only OCILobFreeTemporary takes it off
                // again.
                if (lob->temporary)
                    ++state().temporaryLobs;
                continue;
            }
            // Zero, for a type without a datetime descriptor, skips the block.
            if (const ub4 descriptorType = descriptorTypeOf(d.type)) {
                void* descriptor = static_cast<void**>(d.value)[done];
                auto* dt = as<DateTimeD>(descriptor, descriptorType, "timestamp define");
                if (!dt)
                    return fail(err, 932, "inconsistent datatypes: timestamp define without its descriptor");
                d.ind[done] = value ? OCI_IND_NOTNULL : OCI_IND_NULL;
                double seconds = 0;
                int y = 0, mo = 0, da = 0, h = 0, mi = 0;
                // All six fields must be present. For a null value the descriptor keeps its old
                // content, so the indicator has to be looked at first.
                if (value && std::sscanf(value->c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &da, &h, &mi, &seconds) == 6) {
                    dt->date = Date{sb2(y), ub1(mo), ub1(da), ub1(h), ub1(mi), ub1(int(seconds))};
                    // The fraction comes from a double and may lie slightly below the exact value,
                    // hence the rounding: 5.25 seconds give 5 and 250000000.
                    dt->nanoseconds = ub4((seconds - int(seconds)) * 1e9 + 0.5);
                }
                continue;
            }
            // Elements of one column lie side by side, size bytes apart, so row 3 of a fetch
            // starts at 2 * size.
            char* element = static_cast<char*>(d.value) + std::size_t(d.size) * done;
            if (d.type == SQLT_ODT && result.columns[c].type == SQLT_TIMESTAMP && value) {
                // A TIMESTAMP converted to a DATE structure keeps only its date part.
                writeValue(value->substr(0, 10), d.type, element, d.size, d.ind ? d.ind + done : nullptr,
                           d.rlen ? d.rlen + done : nullptr, d.rcode ? d.rcode + done : nullptr);
                continue;
            }
            // Only text is passed through the database character set; numbers and binary data must
            // not be changed.
            const bool text = value && (d.type == SQLT_CHR || d.type == SQLT_LNG);
            const int code = writeValue(text ? standin::Value(throughCharset(*value, d.form)) : value, d.type,
                                        element, d.size, d.ind ? d.ind + done : nullptr,
                                        d.rlen ? d.rlen + done : nullptr, d.rcode ? d.rcode + done : nullptr);
            // Truncation does not stop the fetch: the remaining columns and rows are still
            // delivered, and the warning follows at the end. Any other code ends it at this row,
            // with rowsFetched still 0.
            if (code == 1406)
                truncated = true;
            else if (code)
                return fail(err, code, "column " + std::to_string(c + 1) + " does not convert");
        }
    }
    stmt->rowsFetched = done;
    // Getting fewer rows than asked for means the end of the result, and the last rows may come
    // with this code, so the caller must read rowsFetched. It takes precedence over the truncation
    // warning.
    if (done < rows)
        return OCI_NO_DATA;
    if (truncated) {
        fail(err, 24345, "A Truncation or null fetch error occurred");
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
}

sword OCITransCommit(SvcCtx* svcp, Error* errp, ub4)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCITransCommit");
    if (!svc || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCITransCommit error handle"))
        return OCI_INVALID_HANDLE;
    log("OCITransCommit");
    // On a lost connection the transaction flag stays set, since nothing was committed.
    if (const sword lost = serverCall(static_cast<ErrorH*>(static_cast<void*>(errp))))
        return lost;
    if (checkSession(svc, "OCITransCommit"))
        svc->session->inTransaction = false;
    return OCI_SUCCESS;
}

sword OCITransRollback(SvcCtx* svcp, Error* errp, ub4)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCITransRollback");
    if (!svc || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCITransRollback error handle"))
        return OCI_INVALID_HANDLE;
    log("OCITransRollback");
    // On a lost connection the flag stays as it was, just as for a commit.
    if (const sword lost = serverCall(static_cast<ErrorH*>(static_cast<void*>(errp))))
        return lost;
    if (checkSession(svc, "OCITransRollback"))
        svc->session->inTransaction = false;
    return OCI_SUCCESS;
}

// Tests the connection only; a service context without a session is accepted.
sword OCIPing(SvcCtx* svcp, Error* errp, ub4)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCIPing");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIPing error handle");
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    log("OCIPing");
    return serverCall(err);
}

sword OCIBreak(void* handle, Error* errp)
{
    State& s = state();
    // Can be taken while an execute is blocked, because that call waits with the mutex released.
    Lock lock(s.mutex);
    auto* svc = as<SvcH>(handle, OCI_HTYPE_SVCCTX, "OCIBreak");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIBreak error handle");
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    log("OCIBreak");
    // The break has to bring its own error handle, since the waiting call still uses the one it
    // was given.
    if (err == s.blockedError)
        misuse("OCIBreak: uses the error handle of the running call");
    // Has no lasting effect when no call is waiting, as the next blocking execute clears the flag
    // before it waits.
    s.breakRequested = true;
    s.changed.notify_all();
    return OCI_SUCCESS;
}

sword OCILobGetLength2(SvcCtx* svcp, Error* errp, LobLocator* locator, ub8* length)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCILobGetLength2");
    auto* lob = as<LobD>(locator, OCI_DTYPE_LOB, "OCILobGetLength2 locator");
    // A CLOB's length is counted in UTF-16 units and a BLOB's in bytes, so a CLOB's length is not
    // enough to size a byte buffer.
    if (!svc || !lob || !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCILobGetLength2 error handle"))
        return OCI_INVALID_HANDLE;
    *length = lob->isClob ? utf16Units(lob->content) : lob->content.size();
    log("OCILobGetLength2");
    return OCI_SUCCESS;
}

sword OCILobRead2(SvcCtx* svcp, Error* errp, LobLocator* locator, ub8* byteAmount, ub8* charAmount, ub8 offset,
                  void* buffer, ub8 bufferLength, ub1 piece, void*, void*, ub2 charsetId, ub1)
{
    Lock lock(state().mutex);
    auto* svc = as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCILobRead2");
    auto* lob = as<LobD>(locator, OCI_DTYPE_LOB, "OCILobRead2 locator");
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCILobRead2 error handle");
    if (!svc || !lob || !err)
        return OCI_INVALID_HANDLE;
    log("OCILobRead2 offset=" + std::to_string(offset));
    // Noted only; the whole content is returned whatever offset and piece were asked for.
    if (piece != OCI_ONE_PIECE || offset != 1)
        misuse("OCILobRead2: only whole reads from offset 1 are scripted");
    // The amounts are checked for being set but do not limit the read. On return they hold what
    // was delivered.
    if (lob->isClob && (*charAmount == 0 || charsetId != CHARSET_AL32UTF8))
        misuse("OCILobRead2: CLOB read without a character amount in AL32UTF8");
    if (!lob->isClob && *byteAmount == 0)
        misuse("OCILobRead2: BLOB read without a byte amount");
    // Compares bytes for both kinds of LOB, so the buffer for a CLOB must be sized for its UTF-8
    // form.
    if (bufferLength < lob->content.size())
        return fail(err, 22993, "buffer too small for the LOB");
    std::memcpy(buffer, lob->content.data(), lob->content.size());
    *byteAmount = lob->content.size();
    // For a BLOB the character amount is left as the caller set it.
    if (lob->isClob)
        *charAmount = utf16Units(lob->content);
    return OCI_SUCCESS;
}

// Lets the caller find out whether a fetched LOB has to be freed with OCILobFreeTemporary.
sword OCILobIsTemporary(Env* env, Error* errp, LobLocator* locator, boolean* isTemporary)
{
    Lock lock(state().mutex);
    auto* lob = as<LobD>(locator, OCI_DTYPE_LOB, "OCILobIsTemporary locator");
    if (!lob || !as<Handle>(env, OCI_HTYPE_ENV, "OCILobIsTemporary environment") ||
        !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCILobIsTemporary error handle"))
        return OCI_INVALID_HANDLE;
    *isTemporary = lob->temporary ? 1 : 0;
    return OCI_SUCCESS;
}

sword OCILobFreeTemporary(SvcCtx* svcp, Error* errp, LobLocator* locator)
{
    Lock lock(state().mutex);
    auto* lob = as<LobD>(locator, OCI_DTYPE_LOB, "OCILobFreeTemporary locator");
    if (!lob || !as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCILobFreeTemporary") ||
        !as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCILobFreeTemporary error handle"))
        return OCI_INVALID_HANDLE;
    log("OCILobFreeTemporary");
    // Freeing twice, or freeing a LOB that is not temporary, fails and leaves the counter alone,
    // so it cannot drop below the true number.
    if (!lob->temporary) {
        misuse("OCILobFreeTemporary: not a temporary LOB");
        return OCI_ERROR;
    }
    // The locator stays alive with its content; only its descriptor is freed separately.
    lob->temporary = false;
    --state().temporaryLobs;
    return OCI_SUCCESS;
}

sword OCIDateTimeGetDate(void* handle, Error* errp, const DateTime* value, sb2* year, ub1* month, ub1* day)
{
    Lock lock(state().mutex);
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIDateTimeGetDate error handle");
    if (!err || !as<Handle>(handle, OCI_HTYPE_ENV, "OCIDateTimeGetDate environment"))
        return OCI_INVALID_HANDLE;
    // as() expects one exact type, while three are valid here, so the test is written out: first
    // membership in live, then the type.
    auto* h = static_cast<Handle*>(static_cast<void*>(const_cast<DateTime*>(value)));
    if (!state().live.count(h) || !isDateTimeDescriptor(h->type)) {
        misuse("OCIDateTimeGetDate: not a datetime descriptor");
        return OCI_INVALID_HANDLE;
    }
    const Date& d = static_cast<DateTimeD*>(h)->date;
    *year = d.year;
    *month = d.month;
    *day = d.day;
    return OCI_SUCCESS;
}

sword OCIDateTimeGetTime(void* handle, Error* errp, DateTime* value, ub1* hour, ub1* minute, ub1* second,
                         ub4* fraction)
{
    Lock lock(state().mutex);
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIDateTimeGetTime error handle");
    if (!err || !as<Handle>(handle, OCI_HTYPE_ENV, "OCIDateTimeGetTime environment"))
        return OCI_INVALID_HANDLE;
    auto* h = static_cast<Handle*>(static_cast<void*>(value));
    // Membership is tested before the type is read, so a freed descriptor is recognised without
    // touching its memory.
    if (!state().live.count(h) || !isDateTimeDescriptor(h->type)) {
        misuse("OCIDateTimeGetTime: not a datetime descriptor");
        return OCI_INVALID_HANDLE;
    }
    const auto* d = static_cast<DateTimeD*>(h);
    *hour = d->date.hour;
    *minute = d->date.minute;
    *second = d->date.second;
    *fraction = d->nanoseconds;
    return OCI_SUCCESS;
}

sword OCIDefineObject(Define* definep, Error* errp, const Type* type, void** values, ub4*, void** indicators, ub4*)
{
    Lock lock(state().mutex);
    // The define is tested for null only, so it must be one that OCIDefineByPos2 returned and that
    // has not been replaced since.
    if (!as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIDefineObject error handle") || !definep)
        return OCI_INVALID_HANDLE;
    auto* d = reinterpret_cast<DefineH*>(definep);
    log("OCIDefineObject type=" + std::to_string(d->type));
    if (d->type != SQLT_NTY && d->type != SQLT_REF)
        misuse("OCIDefineObject: define of type " + std::to_string(d->type));
    // A fetch stores the instances in the define's own buffer, so another array given here would
    // stay empty.
    if (values != d->value)
        misuse("OCIDefineObject: instance array is not the define's buffer");
    if (type) {
        // The name is copied, which allows the caller to unpin the type before it fetches.
        if (auto* t = as<TypeH>(type, standin::pinnedTypeType, "OCIDefineObject type"))
            d->objectType = t->name;
    } else if (d->type == SQLT_NTY) {
        misuse("OCIDefineObject: object define without its type");
    }
    // A fetch refuses object and REF columns with 24359 until this is set. A new define for the
    // position starts without it.
    d->objectDefined = true;
    d->objectIndicators = indicators;
    return OCI_SUCCESS;
}

sword OCITypeByName(Env* env, Error* errp, const SvcCtx* svcp, const text* schema, ub4 schemaLength,
                    const text* name, ub4 nameLength, const text*, ub4, ub2 duration, int getOption, Type** type)
{
    Lock lock(state().mutex);
    auto* err = as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCITypeByName error handle");
    if (!err || !as<Handle>(env, OCI_HTYPE_ENV, "OCITypeByName environment") ||
        !as<SvcH>(svcp, OCI_HTYPE_SVCCTX, "OCITypeByName"))
        return OCI_INVALID_HANDLE;
    // Types can be looked up only in an environment created with OCI_OBJECT.
    if (!(state().envMode & OCI_OBJECT))
        misuse("OCITypeByName: environment not in object mode");
    const std::string fullName = std::string(reinterpret_cast<const char*>(schema), schemaLength) + "." +
                                 std::string(reinterpret_cast<const char*>(name), nameLength);
    log("OCITypeByName " + fullName);
    if (duration != OCI_DURATION_SESSION || getOption != OCI_TYPEGET_HEADER)
        misuse("OCITypeByName: duration " + std::to_string(duration) + " option " + std::to_string(getOption));
    // The lookup counts as a call to the server, so it fails on a lost connection, but only after
    // it has been logged.
    if (const sword lost = serverCall(err))
        return lost;
    // Any name is accepted; a wrong one shows up at fetch, when it is compared with the column's
    // type. The caller gives the type back with OCIObjectUnpin.
    auto* made = make<TypeH>();
    made->name = fullName;
    *type = reinterpret_cast<Type*>(made);
    return OCI_SUCCESS;
}

sword OCIObjectFree(Env* env, Error* errp, void* instance, ub2 flags)
{
    Lock lock(state().mutex);
    if (!as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIObjectFree error handle") ||
        !as<Handle>(env, OCI_HTYPE_ENV, "OCIObjectFree environment"))
        return OCI_INVALID_HANDLE;
    auto* object = as<ObjectI>(instance, standin::objectInstanceType, "OCIObjectFree");
    if (!object)
        return OCI_INVALID_HANDLE;
    if (flags != OCI_OBJECTFREE_FORCE)
        misuse("OCIObjectFree: flags " + std::to_string(flags));
    // The null structure is part of the instance and ends with it, so indicator pointers from the
    // fetch must not be used afterwards.
    destroy(object);
    return OCI_SUCCESS;
}

sword OCIObjectUnpin(Env* env, Error* errp, void* object)
{
    Lock lock(state().mutex);
    if (!as<ErrorH>(errp, OCI_HTYPE_ERROR, "OCIObjectUnpin error handle") ||
        !as<Handle>(env, OCI_HTYPE_ENV, "OCIObjectUnpin environment"))
        return OCI_INVALID_HANDLE;
    auto* type = as<TypeH>(object, standin::pinnedTypeType, "OCIObjectUnpin");
    if (!type)
        return OCI_INVALID_HANDLE;
    log("OCIObjectUnpin " + type->name);
    // Each lookup creates its own TypeH, so unpinning destroys it directly and no count is needed.
    destroy(type);
    return OCI_SUCCESS;
}

}  // extern "C"

// Each export has exactly the signature the driver resolves it with.
static_assert(std::is_same_v<decltype(&OCIClientVersion), ClientVersionFn>);
static_assert(std::is_same_v<decltype(&OCIEnvNlsCreate), EnvNlsCreateFn>);
static_assert(std::is_same_v<decltype(&OCIHandleAlloc), HandleAllocFn>);
static_assert(std::is_same_v<decltype(&OCIHandleFree), HandleFreeFn>);
static_assert(std::is_same_v<decltype(&OCIDescriptorAlloc), DescriptorAllocFn>);
static_assert(std::is_same_v<decltype(&OCIDescriptorFree), DescriptorFreeFn>);
static_assert(std::is_same_v<decltype(&OCIAttrGet), AttrGetFn>);
static_assert(std::is_same_v<decltype(&OCIAttrSet), AttrSetFn>);
static_assert(std::is_same_v<decltype(&OCIErrorGet), ErrorGetFn>);
static_assert(std::is_same_v<decltype(&OCIServerAttach), ServerAttachFn>);
static_assert(std::is_same_v<decltype(&OCIServerDetach), ServerDetachFn>);
static_assert(std::is_same_v<decltype(&OCISessionBegin), SessionBeginFn>);
static_assert(std::is_same_v<decltype(&OCISessionEnd), SessionEndFn>);
#ifndef STANDIN_WITHOUT_SERVER_VERSION
// Present under the same condition as the export, since the function cannot be named in a build
// without it.
static_assert(std::is_same_v<decltype(&OCIServerVersion), ServerVersionFn>);
#endif
static_assert(std::is_same_v<decltype(&OCIStmtPrepare2), StmtPrepare2Fn>);
static_assert(std::is_same_v<decltype(&OCIStmtRelease), StmtReleaseFn>);
static_assert(std::is_same_v<decltype(&OCIStmtExecute), StmtExecuteFn>);
static_assert(std::is_same_v<decltype(&OCIStmtFetch2), StmtFetch2Fn>);
static_assert(std::is_same_v<decltype(&OCIParamGet), ParamGetFn>);
static_assert(std::is_same_v<decltype(&OCIBindByName2), BindByName2Fn>);
static_assert(std::is_same_v<decltype(&OCIDefineByPos2), DefineByPos2Fn>);
static_assert(std::is_same_v<decltype(&OCIBindDynamic), BindDynamicFn>);
static_assert(std::is_same_v<decltype(&OCITransCommit), TransCommitFn>);
static_assert(std::is_same_v<decltype(&OCITransRollback), TransRollbackFn>);
static_assert(std::is_same_v<decltype(&OCIPing), PingFn>);
static_assert(std::is_same_v<decltype(&OCIBreak), BreakFn>);
static_assert(std::is_same_v<decltype(&OCILobGetLength2), LobGetLength2Fn>);
static_assert(std::is_same_v<decltype(&OCILobRead2), LobRead2Fn>);
static_assert(std::is_same_v<decltype(&OCILobIsTemporary), LobIsTemporaryFn>);
static_assert(std::is_same_v<decltype(&OCILobFreeTemporary), LobFreeTemporaryFn>);
static_assert(std::is_same_v<decltype(&OCIDateTimeGetDate), DateTimeGetDateFn>);
static_assert(std::is_same_v<decltype(&OCIDateTimeGetTime), DateTimeGetTimeFn>);
static_assert(std::is_same_v<decltype(&OCIDefineObject), DefineObjectFn>);
static_assert(std::is_same_v<decltype(&OCITypeByName), TypeByNameFn>);
static_assert(std::is_same_v<decltype(&OCIObjectFree), ObjectFreeFn>);
static_assert(std::is_same_v<decltype(&OCIObjectUnpin), ObjectUnpinFn>);
