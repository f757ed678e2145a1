#pragma once

#include "ReportValue.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace quelt::report {

// An expression that cannot be read, or that names a field, variable or function nobody knows.
class ExpressionError : public std::runtime_error
{
public:
    explicit ExpressionError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// One node of a parsed expression.
struct ExpressionNode
{
    enum class Kind { Literal, Field, Variable, Unary, Binary, Call };
    Kind kind = Kind::Literal;
    ReportValue literal;                 // Literal
    QString name;                        // Field: data set; Variable: name; Unary/Binary: operator; Call: function
    QString field;                       // Field: field name
    QList<std::shared_ptr<const ExpressionNode>> operands;
};

class ExpressionNodeEvaluator;

// What an expression reads while it is evaluated: fields of the current row, variables (report
// variables and the system variables Date, Time, Page#, TotalPages#, Line, Line#) and aggregates.
// Each throws ExpressionError for a name it does not know.
class ExpressionContext
{
public:
    virtual ~ExpressionContext() = default;
    virtual ReportValue field(const QString &dataSet, const QString &field) = 0;
    virtual ReportValue variable(const QString &name) = 0;
    // SUM, COUNT, MIN, MAX over the rows of the data band named `band` (empty: the band in scope).
    // `argument` is null for COUNT; the context evaluates it once per row.
    virtual ReportValue aggregate(const QString &function, const ExpressionNode *argument, const QString &band,
                                  int flags) = 0;
};

// An expression of the report language, parsed once and evaluated many times:
//   literals 12, 1.5, 'text' ('' inside for a quote, #13 for a character code), True, False;
//   fields <DataSet."Field"> (also DataSet."Field" without the brackets); variables <Name> or Name;
//   + - * / div mod, = <> < > <= >=, and or xor not, parentheses;
//   functions SUM(expr, band, flags), COUNT(band, flags), MIN, MAX (as SUM), IIF(cond, a, b),
//   FormatFloat(format, value), FormatDateTime(format, value).
// Names of functions, variables and fields are matched without regard to letter case.
class Expression
{
public:
    Expression() = default;
    // Throws ExpressionError when the text is no expression. `dataSetNames` are the data sets a
    // field may name without angle brackets (Machine Clicks."SerialNumber"); see ExpressionParser.
    static Expression parse(const QString &text, const QStringList &dataSetNames = {});

    bool isEmpty() const { return !m_root; }
    QString text() const { return m_text; }
    const ExpressionNode *root() const { return m_root.get(); }

    // Throws ExpressionError.
    ReportValue evaluate(ExpressionContext &context) const;
    static ReportValue evaluate(const ExpressionNode &node, ExpressionContext &context);
    // "+" of the language (aggregates add with it). Throws ExpressionError.
    static ReportValue add(const ReportValue &a, const ReportValue &b);

private:
    QString m_text;
    std::shared_ptr<const ExpressionNode> m_root;
};

} // namespace quelt::report
