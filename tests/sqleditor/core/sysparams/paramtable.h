/*
 * Keeps one Oracle table in memory and answers the SQL sent to a scripted server from it, so that
 * tests can drive a window and then read what was stored. Tests seed rows with add(), connect the
 * table with install() and look at the result with value(). The installed handlers work on the
 * live row list, so rows written by one statement are seen by the next. There is no transaction
 * here: a write takes effect at once and a rollback does not take it back.
 */
#pragma once

#include "platform/oracle/scripted/scriptedserver.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

// MIVO_UTIL.SISTEMSKI_PARAMETRI as the window sees it: its list and check queries, the copy's insert and
// update, and the data set's posts by ROWID.
class ParamTable {
    using Call = oracle::scripted::Call;
    using Column = oracle::scripted::Column;
    using Response = oracle::scripted::Response;
    using ScriptedServer = oracle::scripted::ScriptedServer;

public:
    // The position in this list is the position in Stored::values. The code also uses indexes 0 to
    // 4 directly, so a new column belongs at the end and needs a value in add().
    static inline const QStringList kColumns{"PARAM_PARTNER", "PARAM_IME", "PARAM_TIP", "PARAM_NABOR",
                                             "PARAM_VNOS_VREDNOSTI", "PARAM_VRED1", "PARAM_VRED2", "PARAM_VRED3",
                                             "PARAM_MEMO", "DATUMIPL", "USER_IPL"};

    void add(const QString& partner, const QString& name, const QString& type, const QString& allowed,
             const QString& entry, const QString& value1 = {})
    {
        // Row ids run AAAR1, AAAR2 and so on. The fixed date and user make rows from here
        // distinguishable from those the data set inserts. Duplicates are not refused.
        rows.append({QStringLiteral("AAAR%1").arg(++lastId), {partner, name, type, allowed, entry, value1, {}, {}, {},
                                                               QDateTime(QDate(2024, 1, 2), QTime(0, 0)), "SCOTT"}});
    }

    QString value(const QString& partner, const QString& name, const QString& column) const
    {
        for (const Stored& row : rows) {
            if (row.values[0] == partner && row.values[1] == name)
                return row.values[kColumns.indexOf(column)].toString();
        }
        // Tells a missing row from an empty column, which gives an empty string. The column must
        // be one of kColumns.
        return "<none>";
    }

    // The handlers capture this object, so it must stay at its address for as long as the server
    // may call them. Patterns tell the copy's statements from the data set's by spelling: "set
    // param_tip=" has no blanks around the sign, "set COL = :V1" has.
    void install(ScriptedServer& server)
    {
        server.onPattern("from mivo_util\\.sistemski_parametri xxx where").answers([this](const Call& call) {
            return listed(call);
        });
        server.onPattern("^select \\* from mivo_util\\.sistemski_parametri where param_partner=:partner and param_ime=:ime")
            .answers([this](const Call& call) {
                // Bind names are looked up in capitals although the statement writes them in small
                // letters. No match leaves a described but empty result, which means the partner
                // lacks the definition.
                Response response = describe(false);
                for (const Stored& row : rows) {
                    if (row.values[0] == call.binds.value("PARTNER") && row.values[1] == call.binds.value("IME"))
                        response.rows.append(row.values);
                }
                return response;
            });
        server.onPattern("^insert into mivo_util\\.sistemski_parametri \\(param_partner,param_ime,").answers([this](const Call& call) {
            // Only the definition is taken over; the three values and the memo stay empty, and
            // date and user are those of add().
            add(call.binds.value("PARTNER").toString(), call.binds.value("PARAM_IME").toString(),
                call.binds.value("PARAM_TIP").toString(), call.binds.value("PARAM_NABOR").toString(),
                call.binds.value("PARAM_VNOS_VREDNOSTI").toString());
            Response response;
            response.rowsProcessed = 1;
            return response;
        });
        server.onPattern("^update mivo_util\\.sistemski_parametri set param_tip=").answers([this](const Call& call) {
            Response response;
            for (Stored& row : rows) {
                if (row.values[0] == call.binds.value("PARTNER") && row.values[1] == call.binds.value("IME")) {
                    row.values[2] = call.binds.value("PARAM_TIP");
                    row.values[3] = call.binds.value("PARAM_NABOR");
                    row.values[4] = call.binds.value("PARAM_VNOS_VREDNOSTI");
                    ++response.rowsProcessed;
                }
            }
            return response;
        });
        // The data set's own posts: "update ... set COL = :Vn, ... where rowid = :ROWID_" and its insert.
        server.onPattern("^update mivo_util\\.sistemski_parametri set \\S+ = :V").answers([this](const Call& call) {
            Response response;
            for (Stored& row : rows) {
                if (row.rowId != call.binds.value("ROWID_"))
                    continue;
                // Finds each column with its bind: "PARAM_VRED1 = :V1" gives PARAM_VRED1 and V1.
                // The closing "rowid = :ROWID_" does not match, because a V and digits must follow
                // the colon.
                static const QRegularExpression set("(\\w+)\"? = :(V\\d+)");
                auto sets = set.globalMatch(call.sql);
                while (sets.hasNext()) {
                    const auto match = sets.next();
                    row.values[kColumns.indexOf(match.captured(1).toUpper())] = call.binds.value(match.captured(2));
                }
                ++response.rowsProcessed;
            }
            return response;
        });
        server.onPattern("^insert into mivo_util\\.sistemski_parametri .* returning rowid into").answers([this](const Call& call) {
            // One empty value per column from the start, so columns the statement does not name
            // stay null and the assignments by index below have a place to go.
            Stored row{QStringLiteral("AAAR%1").arg(++lastId), QVariantList(kColumns.size())};
            static const QRegularExpression columns("\\(([^)]*)\\) values \\(([^)]*)\\)");
            const auto match = columns.match(call.sql);
            // Names and binds pair up by position, which relies on the separator being exactly a
            // comma and one blank in both lists.
            const QStringList names = match.captured(1).remove('"').split(", ");
            const QStringList binds = match.captured(2).remove(':').split(", ");
            for (int at = 0; at < names.size(); ++at)
                row.values[kColumns.indexOf(names[at].toUpper())] = call.binds.value(binds[at]);
            rows.append(row);
            Response response;
            response.rowsProcessed = 1;
            // The data set gets the new row's id back through this bind and can address the row by
            // it later.
            response.outValues.insert("ROWID_", row.rowId);
            return response;
        });
    }

    struct Stored {
        QString rowId;
        QVariantList values;
    };
    // Kept in order of insertion, which is also the order of the listing, as nothing here sorts.
    QList<Stored> rows;
    int lastId = 0;

private:
    // Column order has to match the row values: eleven columns, with ROWID in front as a twelfth
    // for the list query.
    Response describe(bool withRowId) const
    {
        Response response;
        if (withRowId)
            response.columns.append(Column{"ROWID", oracle::FieldType::String, 18});
        for (const QString& name : kColumns) {
            Column column{name, oracle::FieldType::String, 255};
            if (name == "DATUMIPL")
                column.type = oracle::FieldType::Date;
            response.columns.append(column);
        }
        return response;
    }

    // Serves two questions: with a ROWID_ bind exactly that row, otherwise a partner's rows whose
    // name fits the LIKE pattern.
    Response listed(const Call& call) const
    {
        Response response = describe(true);
        QString like;
        // Translates LIKE into a regular expression: "MO%" becomes "^MO.*$", "_" any one
        // character, and the rest is escaped. Matching is case-sensitive.
        for (const QChar letter : call.binds.value("VRED").toString())
            like += letter == '%' ? QString(".*") : letter == '_' ? QString(".") : QRegularExpression::escape(letter);
        const QRegularExpression pattern("^" + like + "$");
        for (const Stored& row : rows) {
            const bool byRowId = call.binds.contains("ROWID_");
            if (byRowId ? row.rowId != call.binds.value("ROWID_")
                        : (row.values[0] != call.binds.value("PARTNER") || !pattern.match(row.values[1].toString()).hasMatch()))
                continue;
            // The id goes first, as describe(true) announced it.
            QVariantList values{row.rowId};
            values.append(row.values);
            response.rows.append(values);
        }
        return response;
    }
};
