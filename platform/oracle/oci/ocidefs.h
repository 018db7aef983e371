#pragma once

// The part of the Oracle Call Interface this driver uses, declared from the documented C interface.
// Nothing here is taken from a vendor header: the widths, values and argument orders follow the published
// reference pages, and the client library itself is only ever opened at run time.

#include <cstddef>
#include <cstdint>

namespace oracle::oci {

using ub1 = unsigned char;
using sb1 = signed char;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using ub8 = std::uint64_t;
using sb8 = std::int64_t;
using sword = int;
using boolean = int;
using text = unsigned char;

// Handles and descriptors are opaque; the library hands out their addresses.
struct Env;
struct Error;
struct SvcCtx;
struct Server;
struct Session;
struct Stmt;
struct Bind;
struct Define;
struct Param;
struct LobLocator;
struct DateTime;
struct Type;       // a type descriptor (TDO) of a named type, pinned in the object cache

// Return codes.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NEED_DATA = 99;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;
constexpr sb4 OCI_CONTINUE = -24200;

// Modes and flags.
constexpr ub4 OCI_DEFAULT = 0x0;
constexpr ub4 OCI_THREADED = 0x1;
constexpr ub4 OCI_OBJECT = 0x2;
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_CRED_EXT = 2;
constexpr ub4 OCI_SYSDBA = 0x2;
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub4 OCI_DATA_AT_EXEC = 0x2;
constexpr ub2 OCI_FETCH_NEXT = 0x02;
constexpr ub1 OCI_ONE_PIECE = 0;
constexpr sb2 OCI_IND_NOTNULL = 0;
constexpr sb2 OCI_IND_NULL = -1;
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;
constexpr ub4 OCI_SERVER_NORMAL = 1;
constexpr ub2 OCI_DURATION_SESSION = 10;
constexpr int OCI_TYPEGET_HEADER = 0;       // OCITypeGetOpt: the type's header is enough to define a value
constexpr ub2 OCI_OBJECTFREE_FORCE = 0x0001;
constexpr ub4 OCI_ERROR_MAXMSG_SIZE = 3072;

// Handle and descriptor types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_BIND = 5;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_FILE = 56;
constexpr ub4 OCI_DTYPE_TIMESTAMP = 68;
constexpr ub4 OCI_DTYPE_TIMESTAMP_TZ = 69;
constexpr ub4 OCI_DTYPE_TIMESTAMP_LTZ = 70;

// Attributes.
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;        // param, ub2
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;        // param, ub2
constexpr ub4 OCI_ATTR_NAME = 4;             // param, text* + ub4 length
constexpr ub4 OCI_ATTR_PRECISION = 5;        // param, sb2 for a select list
constexpr ub4 OCI_ATTR_SCALE = 6;            // param, sb1
constexpr ub4 OCI_ATTR_SERVER = 6;           // service context, Server*
constexpr ub4 OCI_ATTR_IS_NULL = 7;          // param, ub1
constexpr ub4 OCI_ATTR_SESSION = 7;          // service context, Session*
constexpr ub4 OCI_ATTR_TYPE_NAME = 8;        // param, text* + ub4 length (named types)
constexpr ub4 OCI_ATTR_SCHEMA_NAME = 9;      // param, text* + ub4 length (named types)
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;   // statement, ub4
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;     // statement, ub4
constexpr ub4 OCI_ATTR_USERNAME = 22;        // session, text
constexpr ub4 OCI_ATTR_PASSWORD = 23;        // session, text
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;       // statement, ub2
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;    // param, define, bind, ub1
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;      // param, ub2
constexpr ub4 OCI_ATTR_PARSE_ERROR_OFFSET = 129;  // statement, ub2
constexpr ub4 OCI_ATTR_SERVER_STATUS = 143;  // server, ub4
constexpr ub4 OCI_ATTR_ROWS_FETCHED = 197;   // statement, ub4
constexpr ub4 OCI_ATTR_UB8_ROW_COUNT = 457;  // statement, ub8
constexpr ub4 OCI_ATTR_TRANSACTION_IN_PROGRESS = 484;  // session, 32-bit boolean

// Statement kinds reported by OCI_ATTR_STMT_TYPE.
constexpr ub2 OCI_STMT_SELECT = 1;
constexpr ub2 OCI_STMT_UPDATE = 2;
constexpr ub2 OCI_STMT_DELETE = 3;
constexpr ub2 OCI_STMT_INSERT = 4;
constexpr ub2 OCI_STMT_CREATE = 5;
constexpr ub2 OCI_STMT_DROP = 6;
constexpr ub2 OCI_STMT_ALTER = 7;
constexpr ub2 OCI_STMT_BEGIN = 8;
constexpr ub2 OCI_STMT_DECLARE = 9;
constexpr ub2 OCI_STMT_CALL = 10;
constexpr ub2 OCI_STMT_MERGE = 16;

// External data types.
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_NUM = 2;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_VNU = 6;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_RID = 11;
constexpr ub2 SQLT_DAT = 12;
constexpr ub2 SQLT_BFLOAT = 21;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;
constexpr ub2 SQLT_LBI = 24;
constexpr ub2 SQLT_AFC = 96;
constexpr ub2 SQLT_IBFLOAT = 100;
constexpr ub2 SQLT_IBDOUBLE = 101;
constexpr ub2 SQLT_RDD = 104;
constexpr ub2 SQLT_NTY = 108;                // object types, XMLType and collections
constexpr ub2 SQLT_REF = 110;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILE = 114;
constexpr ub2 SQLT_RSET = 116;               // REF CURSOR and CURSOR expressions
constexpr ub2 SQLT_JSON = 119;
constexpr ub2 SQLT_NCO = 122;                // named collection
constexpr ub2 SQLT_ODT = 156;
constexpr ub2 SQLT_BOL = 252;
constexpr ub2 SQLT_TIMESTAMP_CODE = 180;     // the same types under their internal codes
constexpr ub2 SQLT_TIMESTAMP_TZ_CODE = 181;
constexpr ub2 SQLT_TIMESTAMP_LTZ_CODE = 231;
constexpr ub2 SQLT_TIMESTAMP = 187;
constexpr ub2 SQLT_TIMESTAMP_TZ = 188;
constexpr ub2 SQLT_INTERVAL_DS = 190;
constexpr ub2 SQLT_TIMESTAMP_LTZ = 232;

// Character set id of AL32UTF8, used for both the client and the national character set.
constexpr ub2 CHARSET_AL32UTF8 = 873;

// The date structure bound and defined as SQLT_ODT.
struct Date {
    sb2 year;
    ub1 month;
    ub1 day;
    ub1 hour;
    ub1 minute;
    ub1 second;
};
static_assert(sizeof(Date) == 8);

// Signatures of the functions resolved from the client library.
extern "C" {
using MallocCallback = void* (*)(void* ctx, size_t size);
using ReallocCallback = void* (*)(void* ctx, void* memory, size_t size);
using FreeCallback = void (*)(void* ctx, void* memory);

using ClientVersionFn = void (*)(sword* major, sword* minor, sword* update, sword* patch, sword* portUpdate);
using EnvNlsCreateFn = sword (*)(Env** env, ub4 mode, void* ctx, MallocCallback, ReallocCallback, FreeCallback,
                                 size_t extraMemory, void** userMemory, ub2 charset, ub2 ncharset);
using HandleAllocFn = sword (*)(const void* parent, void** handle, ub4 type, size_t extraMemory, void** userMemory);
using HandleFreeFn = sword (*)(void* handle, ub4 type);
using DescriptorAllocFn = sword (*)(const void* parent, void** descriptor, ub4 type, size_t extraMemory,
                                    void** userMemory);
using DescriptorFreeFn = sword (*)(void* descriptor, ub4 type);
using AttrGetFn = sword (*)(const void* handle, ub4 handleType, void* value, ub4* size, ub4 attribute, Error* err);
using AttrSetFn = sword (*)(void* handle, ub4 handleType, void* value, ub4 size, ub4 attribute, Error* err);
using ErrorGetFn = sword (*)(void* handle, ub4 record, text* sqlState, sb4* code, text* buffer, ub4 bufferSize,
                             ub4 handleType);
using ServerAttachFn = sword (*)(Server* server, Error* err, const text* database, sb4 length, ub4 mode);
using ServerDetachFn = sword (*)(Server* server, Error* err, ub4 mode);
using SessionBeginFn = sword (*)(SvcCtx* svc, Error* err, Session* session, ub4 credentials, ub4 mode);
using SessionEndFn = sword (*)(SvcCtx* svc, Error* err, Session* session, ub4 mode);
using ServerVersionFn = sword (*)(void* handle, Error* err, text* buffer, ub4 bufferSize, ub1 handleType);
using StmtPrepare2Fn = sword (*)(SvcCtx* svc, Stmt** stmt, Error* err, const text* sql, ub4 length, const text* key,
                                 ub4 keyLength, ub4 language, ub4 mode);
using StmtReleaseFn = sword (*)(Stmt* stmt, Error* err, const text* key, ub4 keyLength, ub4 mode);
using StmtExecuteFn = sword (*)(SvcCtx* svc, Stmt* stmt, Error* err, ub4 iterations, ub4 rowOffset,
                                const void* snapshotIn, void* snapshotOut, ub4 mode);
using StmtFetch2Fn = sword (*)(Stmt* stmt, Error* err, ub4 rows, ub2 orientation, sb4 offset, ub4 mode);
using ParamGetFn = sword (*)(const void* handle, ub4 handleType, Error* err, void** param, ub4 position);
using BindByName2Fn = sword (*)(Stmt* stmt, Bind** bind, Error* err, const text* placeholder, sb4 placeholderLength,
                                void* value, sb8 valueSize, ub2 type, void* indicator, ub4* length, ub2* returnCode,
                                ub4 maxElements, ub4* currentElements, ub4 mode);
using DefineByPos2Fn = sword (*)(Stmt* stmt, Define** define, Error* err, ub4 position, void* value, sb8 valueSize,
                                 ub2 type, void* indicator, ub4* length, ub2* returnCode, ub4 mode);
// Callbacks of a bind in OCI_DATA_AT_EXEC mode: the input side asks for the value to send, the output side for
// the buffer that receives a returned value (one call per returned row).
using InBindCallback = sb4 (*)(void* context, Bind* bind, ub4 iteration, ub4 index, void** buffer, ub4* length,
                               ub1* piece, void** indicator);
using OutBindCallback = sb4 (*)(void* context, Bind* bind, ub4 iteration, ub4 index, void** buffer, ub4** length,
                                ub1* piece, void** indicator, ub2** returnCode);
using BindDynamicFn = sword (*)(Bind* bind, Error* err, void* inContext, InBindCallback inCallback, void* outContext,
                                OutBindCallback outCallback);
using DateTimeGetDateFn = sword (*)(void* handle, Error* err, const DateTime* value, sb2* year, ub1* month,
                                    ub1* day);
using DateTimeGetTimeFn = sword (*)(void* handle, Error* err, DateTime* value, ub1* hour, ub1* minute, ub1* second,
                                    ub4* fraction);
using TransCommitFn = sword (*)(SvcCtx* svc, Error* err, ub4 flags);
using TransRollbackFn = sword (*)(SvcCtx* svc, Error* err, ub4 flags);
using PingFn = sword (*)(SvcCtx* svc, Error* err, ub4 mode);
using BreakFn = sword (*)(void* handle, Error* err);
using LobGetLength2Fn = sword (*)(SvcCtx* svc, Error* err, LobLocator* lob, ub8* length);
using LobIsTemporaryFn = sword (*)(Env* env, Error* err, LobLocator* lob, boolean* isTemporary);
using LobFreeTemporaryFn = sword (*)(SvcCtx* svc, Error* err, LobLocator* lob);
// Object defines: the client allocates each fetched instance (and its null structure) in the object cache.
using DefineObjectFn = sword (*)(Define* define, Error* err, const Type* type, void** values, ub4* sizes,
                                 void** indicators, ub4* indicatorSizes);
using TypeByNameFn = sword (*)(Env* env, Error* err, const SvcCtx* svc, const text* schema, ub4 schemaLength,
                               const text* name, ub4 nameLength, const text* version, ub4 versionLength,
                               ub2 pinDuration, int getOption, Type** type);
using ObjectFreeFn = sword (*)(Env* env, Error* err, void* instance, ub2 flags);
using ObjectUnpinFn = sword (*)(Env* env, Error* err, void* object);
using LobRead2Fn = sword (*)(SvcCtx* svc, Error* err, LobLocator* lob, ub8* byteAmount, ub8* charAmount, ub8 offset,
                             void* buffer, ub8 bufferLength, ub1 piece, void* callbackContext, void* callback,
                             ub2 charsetId, ub1 charsetForm);
}

}  // namespace oracle::oci
