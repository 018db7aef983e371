#pragma once

#include "platform/oracle/rowstore.h"
#include "platform/oracle/scripted/scriptedserver.h"

#include <QList>

// The large result both benchmarks read: ten columns, NUMBER (integer and decimal), VARCHAR2 and DATE mixed,
// made on demand by the scripted server.
namespace bigtable {

QList<oracle::scripted::Column> columns();
void makeRow(qint64 row, oracle::RowStore& into);

// The same result with AMOUNT and RATE as BINARY_DOUBLE (the nearest doubles to the same values): the
// yardstick of what keeping NUMBERs exact costs.
QList<oracle::scripted::Column> columnsWithDoubles();
void makeRowWithDoubles(qint64 row, oracle::RowStore& into);

// Resident memory of the process, after the allocator gave back what it holds unused.
qint64 residentBytes();

} // namespace bigtable
