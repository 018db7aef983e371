#pragma once

#include "platform/oracle/backgroundrun.h"

#include <QObject>
#include <QString>

#include <functional>

class WindowWait;

namespace oracle {
class DataSet;
class Query;
class Session;
} // namespace oracle

// May the current session save host parameters: a host user is set for the session, or the logon user
// has a row in VESK.ISEC_USERS, whose host user is then set. Every statement runs through the window's wait.
class TdmUsers : public QObject {
    Q_OBJECT
public:
    using Failed = std::function<void(const oracle::OracleError&)>;

    TdmUsers(oracle::Session* session, WindowWait& wait, QObject* owner);

    void CanSaveParam(const std::function<void(bool may)>& answered, const Failed& failed);

    oracle::DataSet* quUser;
    oracle::Query* quUserLogin;
    oracle::DataSet* quExistsISEC_USERS;
    oracle::DataSet* quExistUserInISEC_USERS;

private:
    void open(oracle::DataSet& dataSet, const std::function<void()>& done, const Failed& failed);

    oracle::Session* session_;
    WindowWait& wait_;
};
