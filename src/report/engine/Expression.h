#pragma once

#include "ExpressionCode.h"
#include "ReportValue.h"
#include "core/common/QueltError.h"

#include <QSet>
#include <QStringList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace quelt::report {

// An expression that cannot be read, or that names a field, variable or function nobody knows.
class ExpressionError : public QueltError
{
public:
    explicit ExpressionError(const QString &message);
};

class Expression;

// What an expression reads while it is evaluated: fields of the current row, variables (report
// variables and the system variables Date, Time, Page#, TotalPages#, Line, Line#) and aggregates.
// Each throws ExpressionError for a name it does not know.
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    virtual ReportValue field(const QString &dataSet, const QString &field) = 0;
    virtual ReportValue variable(const QString &name) = 0;
    // SUM, COUNT, MIN, MAX, AVG over the rows of the data band named `band` (empty: the band in
    // scope). `argument` is null for COUNT; the context evaluates it once per row.
    virtual ReportValue aggregate(Aggregate function, const Expression *argument, const QString &band, int flags) = 0;
};

// An expression of the report language, parsed once and evaluated many times:
//   literals 12, 1.5, 'text' ('' inside for a quote, #13 for a character code), True, False;
//   fields <DataSet."Field"> (also DataSet."Field" without the brackets); variables <Name> or Name;
//   + - * / div mod, = <> < > <= >=, and or xor not, parentheses;
//   functions SUM(expr, band, flags), COUNT(band, flags), MIN, MAX, AVG (as SUM), IIF(cond, a, b),
//   FormatFloat(format, value), FormatDateTime(format, value) (see ExpressionFunctions).
// Names of functions, variables and fields are matched without regard to letter case.
// An expression is its root in a compiled code that it shares (with the other expressions of a
// text, or with the expression it is part of): copies are cheap.
class Expression
{
public:
    Expression() = default;
    Expression(std::shared_ptr<const ExpressionCode> code, quint32 root);

    // Throws ExpressionError when the text is no expression. `dataSetNames` are the data sets a
    // field may name without angle brackets (Machine Clicks."SerialNumber"); see ExpressionParser.
    static Expression parse(const QString &text, const QStringList &dataSetNames = {});

    bool isEmpty() const { return !m_code; }

    // Throws ExpressionError.
    ReportValue evaluate(ExpressionContext &context) const;
    // "+" of the language (aggregates add with it). Throws ExpressionError.
    static ReportValue add(const ReportValue &a, const ReportValue &b);

private:
    std::shared_ptr<const ExpressionCode> m_code;
    quint32 m_root = 0;
};

} // namespace quelt::report
