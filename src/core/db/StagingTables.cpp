#include "StagingTables.h"

#include "core/db/DbError.h"

#include <QSqlQuery>

namespace quelt {

void StagingTables::clearInputData(QSqlDatabase db)
{
    QSqlQuery query(db);
    db::exec(query, QStringLiteral("DELETE FROM InputData"));
}

void StagingTables::clearMachineInputData(QSqlDatabase db)
{
    QSqlQuery query(db);
    db::exec(query, QStringLiteral("DELETE FROM MachineInputData"));
}

void StagingTables::clearStandAloneData(QSqlDatabase db)
{
    QSqlQuery query(db);
    db::exec(query, QStringLiteral("DELETE FROM StandAloneData"));
}

} // namespace quelt
