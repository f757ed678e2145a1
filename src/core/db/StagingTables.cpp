/*
 * Hands out one fixed list of StandAloneData column names, mixing schema constants with literal
 * names.
 */
#include "StagingTables.h"

#include "core/db/Schema.h"

namespace quelt {

const QStringList &StagingTables::standAloneColumns()
{
    namespace column = db::schema::column;
    // A function-local static: it is built once, on the first call, with thread-safe
    // initialisation, and every call returns a reference to that same list.
    static const QStringList columns = {
        column::DepartmentID,
        column::SerialNumber,
        column::AccountCode,
        QStringLiteral("CurrentReadingBW"),
        QStringLiteral("CurrentReadingColour"),
        QStringLiteral("ReadingDate"),
        column::ModelName,
        QStringLiteral("Location"),
        column::DeviceName,
        QStringLiteral("MachineCode"),
    };
    return columns;
}

} // namespace quelt
