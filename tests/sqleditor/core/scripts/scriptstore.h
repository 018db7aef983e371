#pragma once

#include "platform/oracle/scripted/scriptedserver.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

// The script store MIVO_UTIL.MIVO_EXS kept in memory behind the scripted server: it answers the runner's
// inserts, counts, listings, whole-text reads, locks and outcome writes, and keeps what they changed.
class ScriptStore {
public:
    struct Row {
        QString rowId;
        QString name;
        int counter = 0;
        QString stat = QStringLiteral("N");
        QString cont;
        QString err;
        QString owner;
    };

    explicit ScriptStore(oracle::scripted::ScriptedServer& server) { install(server); }

    void add(const QString& name, const QStringList& statements, const QString& owner = QStringLiteral("SCOTT"))
    {
        QMutexLocker lock(&guard_);
        for (const QString& statement : statements) {
            int counter = 0;
            for (const Row& row : rows_)
                counter += row.name == name ? 1 : 0;
            rows_.append({QStringLiteral("R%1").arg(nextId_++), name, counter + 1, QStringLiteral("N"), statement, {}, owner});
        }
    }

    QList<Row> rows(const QString& name) const
    {
        QMutexLocker lock(&guard_);
        QList<Row> found;
        for (const Row& row : rows_) {
            if (row.name == name)
                found.append(row);
        }
        return found;
    }

    // Sets a row's state as a user's mark would.
    void setState(const QString& name, int counter, const QString& stat)
    {
        QMutexLocker lock(&guard_);
        for (Row& row : rows_) {
            if (row.name == name && row.counter == counter)
                row.stat = stat;
        }
    }

    // Forgets every stored row.
    void clear()
    {
        QMutexLocker lock(&guard_);
        rows_.clear();
    }

    QString states(const QString& name) const
    {
        QString states;
        for (const Row& row : rows(name))
            states += row.stat;
        return states;
    }

    // Makes the lock of the row with this counter fail as if another session held it.
    int heldCounter = 0;

private:
    void install(oracle::scripted::ScriptedServer& server)
    {
        using namespace oracle::scripted;
        using oracle::FieldType;
        server.onPattern("from all_tab_columns where owner='MIVO_UTIL'").returns({{"STEVILO", FieldType::Integer}}, {{2}});
        server.onPattern("from v\\$rollstat").returns({{"STATUS"}});
        server.onPattern("^insert into mivo_util\\.mivo_exs").answers([this](const Call& call) {
            QMutexLocker lock(&guard_);
            rows_.append({QStringLiteral("R%1").arg(nextId_++), call.binds.value("SCRIPT_NAME").toString(),
                          call.binds.value("SCRIPT_COUNTER").toInt(), QStringLiteral("N"),
                          call.binds.value("SCRIPT_CONT").toString(), {}, call.binds.value("SCRIPT_OWNER").toString()});
            Response response;
            response.rowsProcessed = 1;
            return response;
        });
        server.onPattern("^select count\\(\\*\\) stevilo from mivo_util\\.mivo_exs").answers([this](const Call& call) {
            Response response;
            response.columns = {{"STEVILO", FieldType::Integer}};
            response.rows.append(QVariantList{qint64(rows(call.binds.value("SKRIPTA").toString()).size())});
            return response;
        });
        server.onPattern("^select count\\(\\*\\) stevec from mivo_util\\.mivo_exs").answers([this](const Call& call) {
            Response response;
            response.columns = {{"STEVEC", FieldType::Integer}};
            qint64 count = 0;
            for (const Row& row : rows(call.binds.value("SKRIPTA").toString()))
                count += row.stat == call.binds.value("STAT").toString() ? 1 : 0;
            response.rows.append(QVariantList{count});
            return response;
        });
        server.onPattern("script_name,count\\(\\*\\) from mivo_util\\.mivo_exs").answers([this](const Call&) {
            QMutexLocker lock(&guard_);
            Response response;
            response.columns = {{"SCRIPT_NAME"}, {"COUNT(*)", FieldType::Integer}};
            QStringList names;
            for (const Row& row : rows_) {
                if (!names.contains(row.name))
                    names.append(row.name);
            }
            std::sort(names.begin(), names.end(), std::greater<>());
            for (const QString& name : names)
                response.rows.append(QVariantList{name, 0});
            return response;
        });
        server.onPattern("from mivo_util\\.mivo_exs exs where").answers([this](const Call& call) {
            Response response;
            response.columns = {{"SCRIPT_NAME"}, {"SCRIPT_COUNTER", FieldType::Integer}, {"SCRIPT_STAT"},
                                {"SCRIPT_CONT", FieldType::Long}, {"SCRIPT_ERR"}, {"SCRIPT_OWNER"},
                                {"SCRIPT_DATE", FieldType::Date}, {"ROWID", FieldType::RowId}};
            // The listing names one script (SKRIPTA), the search a prefix or all (SKRIPTE).
            const QString stat = call.binds.value("STAT").toString();
            const QString prefix = call.binds.value("SKRIPTE").toString();
            QList<Row> listed = rows(call.binds.value("SKRIPTA").toString());
            if (call.binds.contains("SKRIPTE")) {
                QMutexLocker lock(&guard_);
                listed.clear();
                for (const Row& row : rows_) {
                    if (prefix == "A" || row.name.startsWith(QString(prefix).remove('%')))
                        listed.append(row);
                }
            }
            for (const Row& row : listed) {
                if (stat == "A" || row.stat == stat)
                    response.rows.append(QVariantList{row.name, row.counter, row.stat, row.cont, row.err, row.owner, QVariant(), row.rowId});
            }
            return response;
        });
        server.onPattern("^select script_cont from mivo_util\\.mivo_exs where rowid").answers([this](const Call& call) {
            Response response;
            response.columns = {{"SCRIPT_CONT", FieldType::Long}};
            if (const Row* row = find(call.binds.value("RID").toString()))
                response.rows.append(QVariantList{row->cont});
            return response;
        });
        server.onPattern("for update nowait").answers([this](const Call& call) {
            Response response;
            const Row* row = find(call.binds.value("RID").toString());
            if (row && row->counter == heldCounter)
                response.error = oracle::OracleError::server(54, "resource busy and acquire with NOWAIT specified");
            return response;
        });
        server.onPattern("^update mivo_util\\.mivo_exs set script_stat=:stat, script_err").answers([this](const Call& call) {
            QMutexLocker lock(&guard_);
            for (Row& row : rows_) {
                if (row.rowId == call.binds.value("RID").toString()) {
                    row.stat = call.binds.value("STAT").toString();
                    row.err = call.binds.value("ERR").toString();
                }
            }
            Response response;
            response.rowsProcessed = 1;
            return response;
        });
    }

    const Row* find(const QString& rowId) const
    {
        QMutexLocker lock(&guard_);
        for (const Row& row : rows_) {
            if (row.rowId == rowId)
                return &row;
        }
        return nullptr;
    }

    mutable QMutex guard_;
    QList<Row> rows_;
    int nextId_ = 1;
};
