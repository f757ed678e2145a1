#pragma once

#include <QLatin1String>
#include <QStringView>

#include <optional>

namespace quelt::report {

// The functions of the expression language. Unknown stands for a name no entry of the table has:
// such a call is read, and fails when it is evaluated.
enum class ExpressionFunction : quint8 {
    Sum,
    Min,
    Max,
    Avg,
    Count,
    Iif,
    FormatFloat,
    FormatDateTime,
    Unknown
};

// The functions that take the rows of a data band, one value per row.
enum class Aggregate : quint8 {
    Sum,
    Min,
    Max,
    Avg,
    Count
};

// One entry of the function table: the parser finds the function by its name and reads its band
// argument by it; the evaluator checks the number of arguments and hands aggregates to the context.
struct ExpressionFunctionInfo
{
    ExpressionFunction function;
    QLatin1String name; // upper case, as errors name it
    int minArguments;
    int maxArguments;
    std::optional<Aggregate> aggregate;
    // The argument that is a bare band name (MasterData1), -1 for none.
    int bandArgument;

    // The entry of a name in any letter case, or null.
    static const ExpressionFunctionInfo *named(QStringView name);
    static const ExpressionFunctionInfo &of(ExpressionFunction function);
    static const ExpressionFunctionInfo &of(Aggregate aggregate);
};

} // namespace quelt::report
