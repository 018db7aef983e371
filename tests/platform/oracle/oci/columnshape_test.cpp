#include "platform/oracle/oci/columnbuffer.h"

#include <gtest/gtest.h>

using namespace oracle::oci;
using oracle::FieldType;

namespace {

struct ShapeCase {
    const char* what;
    ub2 sqlType;
    int dataSize;
    int charSize;
    int precision;
    int scale;
    FieldType type;
    ub2 externalType;
    sb8 elementSize;
    ub4 descriptorType = 0;
    const char* typeName = "";
    const char* schemaName = "";
    const char* placeholder = "";
    bool readOnly = false;
};

class ColumnShapeTest : public ::testing::TestWithParam<ShapeCase> {};

}  // namespace

TEST_P(ColumnShapeTest, DescribedColumnFetchesAsExpected)
{
    const ShapeCase& c = GetParam();
    const ColumnShape shape = shapeOf({c.sqlType, c.dataSize, c.charSize, c.precision, c.scale,
                                       QString::fromUtf8(c.typeName), QString::fromUtf8(c.schemaName)});
    EXPECT_EQ(shape.type, c.type) << c.what;
    EXPECT_EQ(shape.externalType, c.externalType) << c.what;
    EXPECT_EQ(shape.elementSize, c.elementSize) << c.what;
    EXPECT_EQ(shape.descriptorType, c.descriptorType) << c.what;
    EXPECT_EQ(shape.placeholder, QString::fromUtf8(c.placeholder)) << c.what;
    EXPECT_EQ(shape.readOnly, c.readOnly) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Describe, ColumnShapeTest,
    ::testing::Values(
        ShapeCase{"NUMBER(10)", SQLT_NUM, 22, 0, 10, 0, FieldType::Integer, SQLT_INT, 8},
        ShapeCase{"NUMBER(18)", SQLT_NUM, 22, 0, 18, 0, FieldType::Integer, SQLT_INT, 8},
        ShapeCase{"NUMBER(19) overflows 64 bits", SQLT_NUM, 22, 0, 19, 0, FieldType::Number, SQLT_VNU, 22},
        ShapeCase{"NUMBER", SQLT_NUM, 22, 0, 0, -127, FieldType::Number, SQLT_VNU, 22},
        ShapeCase{"NUMBER(8,2)", SQLT_NUM, 22, 0, 8, 2, FieldType::Number, SQLT_VNU, 22},
        ShapeCase{"NUMBER(38,-2)", SQLT_NUM, 22, 0, 38, -2, FieldType::Number, SQLT_VNU, 22},
        ShapeCase{"BINARY_FLOAT", SQLT_IBFLOAT, 4, 0, 0, 0, FieldType::Float, SQLT_BFLOAT, 4},
        ShapeCase{"BINARY_DOUBLE", SQLT_IBDOUBLE, 8, 0, 0, 0, FieldType::Float, SQLT_BDOUBLE, 8},
        ShapeCase{"VARCHAR2(100 CHAR) in a multibyte database", SQLT_CHR, 400, 100, 0, 0, FieldType::String,
                  SQLT_CHR, 1600},
        ShapeCase{"VARCHAR2(30) in a single-byte database", SQLT_CHR, 30, 30, 0, 0, FieldType::String, SQLT_CHR,
                  120},
        ShapeCase{"CHAR(1)", SQLT_AFC, 1, 1, 0, 0, FieldType::String, SQLT_CHR, 4},
        ShapeCase{"DATE", SQLT_DAT, 7, 0, 0, 0, FieldType::Date, SQLT_ODT, 8},
        ShapeCase{"TIMESTAMP", SQLT_TIMESTAMP, 11, 0, 0, 6, FieldType::Date, SQLT_TIMESTAMP, sizeof(void*),
                  OCI_DTYPE_TIMESTAMP},
        ShapeCase{"TIMESTAMP WITH TIME ZONE by its internal code, as the server's text with its zone",
                  SQLT_TIMESTAMP_TZ_CODE, 13, 0, 0, 6, FieldType::String, SQLT_CHR, 200},
        ShapeCase{"ROWID", SQLT_RDD, 10, 0, 0, 0, FieldType::RowId, SQLT_CHR, 4000},
        ShapeCase{"RAW(16)", SQLT_BIN, 16, 0, 0, 0, FieldType::Raw, SQLT_BIN, 16},
        ShapeCase{"LONG", SQLT_LNG, 0, 0, 0, 0, FieldType::Long, SQLT_LNG, longValueLimit},
        ShapeCase{"LONG RAW", SQLT_LBI, 0, 0, 0, 0, FieldType::LongRaw, SQLT_LBI, longValueLimit},
        ShapeCase{"CLOB", SQLT_CLOB, 4000, 0, 0, 0, FieldType::Clob, SQLT_CLOB, sizeof(void*), OCI_DTYPE_LOB},
        ShapeCase{"BLOB", SQLT_BLOB, 4000, 0, 0, 0, FieldType::Blob, SQLT_BLOB, sizeof(void*), OCI_DTYPE_LOB},
        ShapeCase{"BOOLEAN", SQLT_BOL, 1, 0, 0, 0, FieldType::String, SQLT_BOL, 4},
        ShapeCase{"INTERVAL DAY TO SECOND as text", SQLT_INTERVAL_DS, 11, 0, 2, 6, FieldType::String, SQLT_CHR,
                  4000},
        ShapeCase{"XMLType as the text of a CLOB", SQLT_NTY, 2000, 0, 0, 0, FieldType::Clob, SQLT_CLOB,
                  sizeof(void*), OCI_DTYPE_LOB, "XMLTYPE", "SYS", "", true},
        ShapeCase{"JSON as the text of a CLOB", SQLT_JSON, 8200, 0, 0, 0, FieldType::Clob, SQLT_CLOB,
                  sizeof(void*), OCI_DTYPE_LOB},
        ShapeCase{"an object type by its name", SQLT_NTY, 2000, 0, 0, 0, FieldType::String, SQLT_NTY,
                  sizeof(void*), 0, "SDO_GEOMETRY", "MDSYS", "(SDO_GEOMETRY)", true},
        ShapeCase{"a type named XMLTYPE of another schema is an object", SQLT_NTY, 2000, 0, 0, 0,
                  FieldType::String, SQLT_NTY, sizeof(void*), 0, "XMLTYPE", "SCOTT", "(XMLTYPE)", true},
        ShapeCase{"a collection by its name", SQLT_NCO, 2000, 0, 0, 0, FieldType::String, SQLT_NTY, sizeof(void*),
                  0, "PHONE_LIST", "SCOTT", "(PHONE_LIST)", true},
        ShapeCase{"REF", SQLT_REF, 40, 0, 0, 0, FieldType::String, SQLT_REF, sizeof(void*), 0, "PERSON_T",
                  "SCOTT", "(REF PERSON_T)", true},
        ShapeCase{"BFILE", SQLT_BFILE, 530, 0, 0, 0, FieldType::String, SQLT_BFILE, sizeof(void*), OCI_DTYPE_FILE,
                  "", "", "(BFILE)", true},
        ShapeCase{"CURSOR expression", SQLT_RSET, 8, 0, 0, 0, FieldType::String, SQLT_RSET, sizeof(void*), 0, "",
                  "", "(CURSOR)", true}));
