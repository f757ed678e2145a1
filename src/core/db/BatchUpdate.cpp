#include "BatchUpdate.h"

#include "DbError.h"
#include "PgCopy.h"

#include <QAtomicInteger>

#include <algorithm>
#include <climits>

namespace quelt::db {

namespace {

// Bound values per statement through Qt. SQL Server takes at most 2,100. SQLite takes 32,766, but
// Qt binds only named ones there, and SQLite finds each name by a linear search while it prepares
// the statement; PostgreSQL gets each value as a literal of an EXECUTE that it parses again. On
// both, a few thousand values per statement were quickest.
int parameterLimit(DbEngine engine)
{
    return engine == DbEngine::SqlServer ? 2000 : 2500;
}

QString sqlType(BatchUpdate::Type type)
{
    switch (type) {
    case BatchUpdate::Type::Integer:
        return QStringLiteral("INTEGER");
    case BatchUpdate::Type::DateTime:
        return QStringLiteral("TIMESTAMP(3)");
    case BatchUpdate::Type::Text:
        break;
    }
    return QStringLiteral("VARCHAR");
}

} // namespace

BatchUpdate::BatchUpdate(QSqlDatabase db, QString table, std::vector<Column> columns, std::vector<Column> keys,
                         int rowsPerBatch, Route route)
    : m_db(std::move(db))
    , m_dialect(SqlDialect::forDatabase(m_db))
    , m_sqlite(route == Route::Direct ? SqliteStatement::handle(m_db) : nullptr)
    , m_table(std::move(table))
    , m_columns(std::move(columns))
    , m_columnCount(int(m_columns.size()))
{
    m_columns.insert(m_columns.end(), keys.begin(), keys.end());
    const int perRow = std::max(1, int(m_columns.size()));
    // On PostgreSQL every value sent through Qt costs more than the server's work on it: the
    // rows are copied instead, all in one batch.
    if (rowsPerBatch == 0 && route == Route::Direct)
        m_pg = PgConnection::handle(m_db);
    // Straight through SQLite a statement costs little more than its work, and one row per
    // statement spares the join with the VALUES list.
    m_rowsPerBatch = rowsPerBatch > 0 ? rowsPerBatch
        : m_pg                        ? INT_MAX
        : m_sqlite                    ? 1
                                      : std::clamp(parameterLimit(m_dialect.engine()) / perRow, 1, 256);
    if (!m_pg)
        m_values.resize(size_t(m_rowsPerBatch) * m_columns.size());
}

BatchUpdate::~BatchUpdate() = default;

QString BatchUpdate::sql(int rows, bool named) const
{
    const int width = int(m_columns.size());
    auto placeholder = [named](int row, int column) {
        return named ? QStringLiteral(":r%1c%2").arg(row).arg(column) : QStringLiteral("?");
    };
    if (rows == 1) {
        // One row needs no join.
        QStringList sets, match;
        for (int c = 0; c < width; ++c)
            (c < m_columnCount ? sets : match) << m_columns[c].name + QStringLiteral(" = ") + placeholder(0, c);
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(m_table, sets.join(QLatin1String(", ")), match.join(QLatin1String(" AND ")));
    }

    QStringList valueRows;
    for (int r = 0; r < rows; ++r) {
        QStringList marks;
        for (int c = 0; c < width; ++c)
            marks << placeholder(r, c);
        valueRows << QLatin1Char('(') + marks.join(QLatin1String(", ")) + QLatin1Char(')');
    }
    QStringList names;
    for (int c = 0; c < width; ++c)
        names << QStringLiteral("v%1").arg(c);
    const QString values = valueRows.join(QLatin1String(", "));
    const QString valueNames = names.join(QLatin1String(", "));

    // The values of a VALUES list reach PostgreSQL as text: cast each to its column's type.
    const bool cast = m_dialect.engine() == DbEngine::PostgreSql;
    auto value = [&](int c) {
        const QString v = QStringLiteral("V.v%1").arg(c);
        return cast && m_columns[c].type != Type::Text
            ? QStringLiteral("CAST(%1 AS %2)").arg(v, sqlType(m_columns[c].type))
            : v;
    };
    QStringList sets, match;
    for (int c = 0; c < m_columnCount; ++c)
        sets << m_columns[c].name + QStringLiteral(" = ") + value(c);
    for (int c = m_columnCount; c < width; ++c)
        match << QStringLiteral("T.%1 = %2").arg(m_columns[c].name, value(c));
    const QString setList = sets.join(QLatin1String(", "));
    const QString matchList = match.join(QLatin1String(" AND "));

    switch (m_dialect.engine()) {
    case DbEngine::Sqlite:
        // SQLite names no columns of a VALUES list in FROM: a common table expression does.
        return QStringLiteral("WITH V(%1) AS (VALUES %2) UPDATE %3 AS T SET %4 FROM V WHERE %5")
            .arg(valueNames, values, m_table, setList, matchList);
    case DbEngine::PostgreSql:
        return QStringLiteral("UPDATE %1 AS T SET %2 FROM (VALUES %3) AS V(%4) WHERE %5")
            .arg(m_table, setList, values, valueNames, matchList);
    case DbEngine::SqlServer:
        return QStringLiteral("UPDATE T SET %1 FROM %2 AS T INNER JOIN (VALUES %3) AS V(%4) ON %5")
            .arg(setList, m_table, values, valueNames, matchList);
    }
    return {};
}

BatchUpdate::Statement &BatchUpdate::statement(int rows)
{
    std::unique_ptr<Statement> &slot = rows == m_rowsPerBatch ? m_full : m_partial;
    if (slot && slot->rows == rows)
        return *slot;
    slot = std::make_unique<Statement>();
    slot->rows = rows;
    if (m_sqlite) {
        slot->direct = std::make_unique<SqliteStatement>(m_sqlite, sql(rows, false));
        return *slot;
    }
    slot->query = QSqlQuery(m_db);
    prepare(slot->query, sql(rows));
    for (int r = 0; r < rows; ++r)
        for (size_t c = 0; c < m_columns.size(); ++c)
            slot->placeholders << QStringLiteral(":r%1c%2").arg(r).arg(c);
    return *slot;
}

void BatchUpdate::set(int index, const QVariant &value)
{
    if (copies())
        copy(index).add(value);
    else
        m_values[size_t(m_rows) * m_columns.size() + size_t(index)] = value;
}

void BatchUpdate::set(int index, qint32 value)
{
    if (copies())
        copy(index).add(value);
    else
        set(index, QVariant(value));
}

void BatchUpdate::endRow()
{
    if (copies()) {
        Q_ASSERT(m_copyColumn == int(m_columns.size()));
        m_copyColumn = 0;
        m_copy->endRow();
        return;
    }
    if (++m_rows == m_rowsPerBatch)
        flush();
}

void BatchUpdate::flush()
{
    if (copies()) {
        runCopied();
        return;
    }
    if (m_rows == 0)
        return;
    const int rows = m_rows;
    m_rows = 0;
    run(rows);
}

void BatchUpdate::settle()
{
    if (m_copy)
        m_copy->settle();
}

void BatchUpdate::run(int rows)
{
    Statement &s = statement(rows);
    if (s.direct) {
        const size_t count = size_t(rows) * m_columns.size();
        for (size_t i = 0; i < count; ++i)
            s.direct->bind(int(i) + 1, m_values[i]);
        const int found = s.direct->run();
        s.direct->reset();
        checkFound(found, rows);
        return;
    }
    const qsizetype count = s.placeholders.size();
    for (qsizetype i = 0; i < count; ++i)
        s.query.bindValue(s.placeholders[i], m_values[size_t(i)]);
    exec(s.query);
    const int found = s.query.numRowsAffected();
    s.query.finish();
    checkFound(found, rows);
}

PgCopy &BatchUpdate::copy(int index)
{
    Q_ASSERT(index == m_copyColumn);
    ++m_copyColumn;
    if (!m_copy) {
        // A table of the same columns and types as the one updated, so that the values are
        // read as they would be there.
        static QAtomicInteger<quint32> tables;
        m_copyTable = QStringLiteral("quelt_batch_%1").arg(tables.fetchAndAddRelaxed(1));
        QStringList names;
        for (const Column &c : m_columns)
            names << c.name;
        const QString columns = names.join(QLatin1String(", "));
        PgConnection::exec(m_pg,
                           QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT %2 FROM %3 WITH NO DATA")
                               .arg(m_copyTable, columns, m_table));
        m_copy = std::make_unique<PgCopy>(m_pg, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(m_copyTable, columns));
    }
    return *m_copy;
}

void BatchUpdate::runCopied()
{
    if (!m_copy)
        return;
    const std::unique_ptr<PgCopy> copy = std::move(m_copy);
    const qint64 rows = copy->finish();
    QStringList sets, match;
    for (int c = 0; c < m_columnCount; ++c)
        sets << QStringLiteral("%1 = V.%1").arg(m_columns[c].name);
    for (int c = m_columnCount; c < int(m_columns.size()); ++c)
        match << QStringLiteral("T.%1 = V.%1").arg(m_columns[c].name);
    const qint64 found = PgConnection::exec(
        m_pg,
        QStringLiteral("UPDATE %1 AS T SET %2 FROM %3 AS V WHERE %4")
            .arg(m_table, sets.join(QLatin1String(", ")), m_copyTable, match.join(QLatin1String(" AND "))));
    PgConnection::exec(m_pg, QStringLiteral("DROP TABLE %1").arg(m_copyTable));
    checkFound(int(found), int(rows));
}

void BatchUpdate::checkFound(int found, int rows) const
{
    if (found != rows)
        throw DbError(
            rows == 1 ? QStringLiteral("The %1 row no longer exists").arg(m_table)
                      : QStringLiteral("%1 of %2 %3 rows no longer exist").arg(rows - found).arg(rows).arg(m_table));
}

} // namespace quelt::db
