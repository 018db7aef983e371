#pragma once

#include "platform/oracle/driver.h"
#include "platform/oracle/oci/bindbuffer.h"
#include "platform/oracle/oci/columnbuffer.h"
#include "platform/oracle/oci/connectioncore.h"

#include <QByteArray>
#include <QSet>

#include <map>
#include <memory>
#include <vector>

namespace oracle::oci {

// One statement over the client library: prepared text, or a REF CURSOR the server opened for a block.
// Binds are handed to the client at each execute; a select is described after execute and fetched in arrays.
class OciStatement : public DriverStatement, private OwnedStatement {
public:
    // Prepares the text; the client's own statement type decides whether it is a query.
    OciStatement(std::shared_ptr<ConnectionCore> core, const QString& sql, StatementKind kind);
    // Takes over a cursor opened by the server: it is described and fetched, never executed.
    OciStatement(std::shared_ptr<ConnectionCore> core, Stmt* cursor);
    ~OciStatement() override;

    // Rows asked of the client per fetch call (and prefetched with execute), at most.
    static constexpr int maxArrayRows = 256;
    // Define buffers of one array stay within this many bytes (rows are reduced for wide select lists).
    static constexpr sb8 arrayBytes = 4 * 1024 * 1024;

    StatementKind kind() const override { return m_kind; }
    void bind(const QString& name, VariableType type, BindDirection direction, const QVariant& value,
              CharsetForm form) override;
    void execute() override;
    QVariant outValue(const QString& name) const override;
    std::unique_ptr<DriverStatement> takeCursor(const QString& name) override;
    QList<ColumnInfo> describe() override;
    int fetch(RowStore& into, int maxRows) override;
    qint64 rowsProcessed() const override;
    std::optional<OracleError> warning() const override;

private:
    void releaseHandles() noexcept override;
    void ensureAlive() const;
    void freeCursor(BindBuffer& buffer) noexcept;
    void bindAll();
    OracleError executeError(sword status) const;
    void describeColumns();
    void defineColumns();
    void clearBuffers() noexcept;
    void freeObjects() noexcept;
    void appendRow(RowStore& into, int row);
    QVariant readLob(const ColumnBuffer& column, int row);
    QVariant readLobContent(const ColumnBuffer& column, LobLocator* locator);
    QVariant readTimestamp(const ColumnBuffer& column, int row);

    std::shared_ptr<ConnectionCore> m_core;
    Stmt* m_stmt = nullptr;
    bool m_fromPrepare = true;
    QByteArray m_sql;
    StatementKind m_kind;
    bool m_isQuery = false;
    bool m_isPlSql = false;
    QSet<QString> m_returning;
    bool m_executed = false;
    bool m_exhausted = false;
    qint64 m_rowsProcessed = 0;
    std::optional<OracleError> m_warning;
    std::map<QString, std::unique_ptr<BindBuffer>> m_binds;
    QList<ColumnInfo> m_columns;
    std::vector<ub1> m_charsetForms;
    std::vector<ColumnShape> m_shapes;
    std::vector<std::pair<QByteArray, QByteArray>> m_typeNames;  // schema and name of each named-type column
    std::vector<Type*> m_types;  // type descriptors pinned for object defines
    bool m_described = false;
    std::vector<std::unique_ptr<ColumnBuffer>> m_buffers;
    int m_arrayRows = 0;
};

}  // namespace oracle::oci
