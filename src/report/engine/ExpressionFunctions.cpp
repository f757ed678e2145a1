/*
 * Looks up the functions of the expression language in one constant table that gives each its
 * name, argument range, the aggregate it computes and which argument names the band (-1 for none).
 * Lookups are linear scans, and the last row, Unknown, is the fallback.
 */
#include "ExpressionFunctions.h"

#include <QtGlobal>

#include <iterator>

namespace quelt::report {

namespace {

using F = ExpressionFunction;

// SUM(expr, band, flags), COUNT(band, flags); MIN, MAX and AVG as SUM.
constexpr ExpressionFunctionInfo Table[] = {
    {F::Sum, QLatin1String("SUM"), 1, 3, Aggregate::Sum, 1},
    {F::Min, QLatin1String("MIN"), 1, 3, Aggregate::Min, 1},
    {F::Max, QLatin1String("MAX"), 1, 3, Aggregate::Max, 1},
    {F::Avg, QLatin1String("AVG"), 1, 3, Aggregate::Avg, 1},
    {F::Count, QLatin1String("COUNT"), 0, 2, Aggregate::Count, 0},
    {F::Iif, QLatin1String("IIF"), 3, 3, std::nullopt, -1},
    {F::FormatFloat, QLatin1String("FORMATFLOAT"), 2, 2, std::nullopt, -1},
    {F::FormatDateTime, QLatin1String("FORMATDATETIME"), 2, 2, std::nullopt, -1},
    {F::Unknown, QLatin1String(""), 0, 0, std::nullopt, -1},
};

} // namespace

const ExpressionFunctionInfo *ExpressionFunctionInfo::named(QStringView name)
{
    for (const ExpressionFunctionInfo &info : Table) {
        // The Unknown row is skipped so that an empty name matches nothing; "sum" finds SUM
        // because case is ignored.
        if (info.function != F::Unknown && name.compare(info.name, Qt::CaseInsensitive) == 0)
            return &info;
    }
    return nullptr;
}

const ExpressionFunctionInfo &ExpressionFunctionInfo::of(ExpressionFunction function)
{
    for (const ExpressionFunctionInfo &info : Table) {
        if (info.function == function)
            return info;
    }
    // A function not in the table gets the Unknown row, which allows no arguments.
    return Table[std::size(Table) - 1];
}

const ExpressionFunctionInfo &ExpressionFunctionInfo::of(Aggregate aggregate)
{
    for (const ExpressionFunctionInfo &info : Table) {
        if (info.aggregate == aggregate)
            return info;
    }
    // An aggregate missing from the table is treated as impossible; the return below only
    // satisfies the compiler.
    Q_UNREACHABLE();
    return Table[0];
}

} // namespace quelt::report
