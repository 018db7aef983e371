#pragma once

#include "platform/oracle/oci/ocidriver.h"
#include "platform/oracle/rowstore.h"
#include "standin/standin.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <algorithm>
#include <string>
#include <vector>

namespace ocitest {

inline oracle::oci::ClientSearch standInSearch()
{
    return oracle::oci::ClientSearch::fromValues(QStringLiteral(MIVO_STANDIN_HOME));
}

// True when `expected` occur in `calls` in this order (other calls may come between them).
inline bool inOrder(const std::vector<std::string>& calls, const std::vector<std::string>& expected)
{
    auto at = calls.begin();
    for (const std::string& line : expected) {
        at = std::find(at, calls.end(), line);
        if (at == calls.end())
            return false;
        ++at;
    }
    return true;
}

inline int countOf(const std::vector<std::string>& calls, const std::string& line)
{
    return int(std::count(calls.begin(), calls.end(), line));
}

inline int liveHandlesOfAllTypes()
{
    using namespace oracle::oci;
    int total = 0;
    for (ub4 type : {OCI_HTYPE_ERROR, OCI_HTYPE_SVCCTX, OCI_HTYPE_STMT, OCI_HTYPE_SERVER, OCI_HTYPE_SESSION,
                     OCI_DTYPE_LOB, OCI_DTYPE_FILE, OCI_DTYPE_PARAM, OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ,
                     OCI_DTYPE_TIMESTAMP_LTZ, standin::objectInstanceType, standin::pinnedTypeType})
        total += standin::liveHandles(type);
    return total;
}

// The driver loaded from the stand-in home, and a connection as scott/tiger@ORCL. Every test ends with no
// handle misused and no statement that nobody scripted.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::reset();
        driver = std::make_shared<oracle::oci::OciDriver>(standInSearch());
    }

    void TearDown() override
    {
        connection.reset();
        EXPECT_EQ(standin::misuse(), std::vector<std::string>());
        EXPECT_EQ(standin::unexpected(), std::vector<std::string>());
        EXPECT_EQ(liveHandlesOfAllTypes(), 0);
    }

    void logOn()
    {
        connection = driver->logOn({QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("orcl"), false});
    }

    std::shared_ptr<oracle::oci::OciDriver> driver;
    std::unique_ptr<oracle::DriverConnection> connection;
};

}  // namespace ocitest

// Readable failures for comparisons of Qt values.
inline void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QDateTime& value, std::ostream* out)
{
    *out << value.toString(Qt::ISODateWithMs).toStdString();
}
