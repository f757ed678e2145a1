#include "Expression.h"

#include "DisplayFormat.h"
#include "ExpressionParser.h"

#include <cmath>

namespace quelt::report {

namespace {

using Kind = ExpressionNode::Kind;
using Type = ReportValue::Type;

[[noreturn]] void fail(const QString &message)
{
    throw ExpressionError(message);
}

template<typename Op>
qint64 checked(Op op, qint64 p, qint64 q)
{
    qint64 r = 0;
    if (op(p, q, &r))
        fail(QStringLiteral("whole-number overflow"));
    return r;
}

db::Money asMoney(const ReportValue &v)
{
    if (v.type() == Type::Money)
        return v.toMoney();
    qint64 units = 0;
    if (qMulOverflow(v.toInteger(), db::Money::Scale, &units))
        fail(QStringLiteral("amount out of range"));
    return db::Money::fromUnits(units);
}

ReportValue arithmetic(const QString &op, const ReportValue &a, const ReportValue &b)
{
    // Text joins with anything under "+".
    if (op == QLatin1String("+") && (a.type() == Type::Text || b.type() == Type::Text))
        return a.toDisplayText() + b.toDisplayText();
    // A null operand counts as zero.
    const ReportValue x = a.isNull() ? ReportValue(qint64(0)) : a;
    const ReportValue y = b.isNull() ? ReportValue(qint64(0)) : b;
    if (!x.isNumeric() || !y.isNumeric())
        fail(QStringLiteral("\"%1\" needs numbers").arg(op));

    if (op == QLatin1String("div") || op == QLatin1String("mod")) {
        if (x.type() != Type::Integer || y.type() != Type::Integer)
            fail(QStringLiteral("\"%1\" needs whole numbers").arg(op));
        if (y.toInteger() == 0)
            fail(QStringLiteral("division by zero"));
        return op == QLatin1String("div") ? x.toInteger() / y.toInteger() : x.toInteger() % y.toInteger();
    }
    if (op == QLatin1String("/")) {
        if (y.toDouble() == 0)
            fail(QStringLiteral("division by zero"));
        return x.toDouble() / y.toDouble();
    }
    if (x.type() == Type::Double || y.type() == Type::Double) {
        const double p = x.toDouble(), q = y.toDouble();
        return op == QLatin1String("+") ? p + q : op == QLatin1String("-") ? p - q : p * q;
    }
    if (x.type() == Type::Integer && y.type() == Type::Integer) {
        const qint64 p = x.toInteger(), q = y.toInteger();
        if (op == QLatin1String("+"))
            return checked(qAddOverflow<qint64>, p, q);
        if (op == QLatin1String("-"))
            return checked(qSubOverflow<qint64>, p, q);
        return checked(qMulOverflow<qint64>, p, q);
    }
    // Money with money or whole numbers stays exact.
    try {
        if (op == QLatin1String("+"))
            return asMoney(x) + asMoney(y);
        if (op == QLatin1String("-"))
            return asMoney(x) - asMoney(y);
        if (x.type() == Type::Integer)
            return y.toMoney().times(x.toInteger());
        if (y.type() == Type::Integer)
            return x.toMoney().times(y.toInteger());
    } catch (const std::overflow_error &) {
        fail(QStringLiteral("amount out of range"));
    }
    return x.toDouble() * y.toDouble(); // money times money
}

bool compare(const QString &op, const ReportValue &a, const ReportValue &b)
{
    const int c = ReportValue::compare(a, b);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

ReportValue call(const ExpressionNode &node, ExpressionContext &context)
{
    const QString &name = node.name;
    const auto &args = node.operands;
    auto argument = [&](int i) { return Expression::evaluate(*args.at(i), context); };
    auto need = [&](int min, int max) {
        if (args.size() < min || args.size() > max)
            fail(QStringLiteral("%1 takes %2 arguments").arg(name).arg(min == max ? QString::number(min)
                                                                               : QStringLiteral("%1 to %2").arg(min).arg(max)));
    };
    auto bandName = [&](int i) { return args.size() > i ? args.at(i)->literal.toDisplayText() : QString(); };
    auto flags = [&](int i) { return args.size() > i ? int(argument(i).toDouble()) : 0; };

    if (name == QLatin1String("SUM") || name == QLatin1String("MIN") || name == QLatin1String("MAX")
        || name == QLatin1String("AVG")) {
        need(1, 3);
        return context.aggregate(name, args.at(0).get(), bandName(1), flags(2));
    }
    if (name == QLatin1String("COUNT")) {
        need(0, 2);
        return context.aggregate(name, nullptr, bandName(0), flags(1));
    }
    if (name == QLatin1String("IIF")) {
        need(3, 3);
        return argument(0).isTrue() ? argument(1) : argument(2);
    }
    if (name == QLatin1String("FORMATFLOAT")) {
        need(2, 2);
        return DisplayFormat::formatFloat(argument(0).toDisplayText(), argument(1));
    }
    if (name == QLatin1String("FORMATDATETIME")) {
        need(2, 2);
        return DisplayFormat::formatDateTime(argument(0).toDisplayText(), argument(1));
    }
    fail(QStringLiteral("unknown function %1").arg(name));
}

} // namespace

ExpressionError::ExpressionError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

Expression Expression::parse(const QString &text, const QStringList &dataSetNames)
{
    Expression e;
    e.m_text = text;
    e.m_root = ExpressionParser(text, dataSetNames).parseAll();
    return e;
}

ReportValue Expression::add(const ReportValue &a, const ReportValue &b)
{
    return arithmetic(QStringLiteral("+"), a, b);
}

ReportValue Expression::evaluate(ExpressionContext &context) const
{
    if (!m_root)
        return {};
    return evaluate(*m_root, context);
}

ReportValue Expression::evaluate(const ExpressionNode &node, ExpressionContext &context)
{
    switch (node.kind) {
    case Kind::Literal:
        return node.literal;
    case Kind::Field:
        return context.field(node.name, node.field);
    case Kind::Variable:
        return context.variable(node.name);
    case Kind::Unary: {
        const ReportValue v = evaluate(*node.operands.at(0), context);
        if (node.name == QLatin1String("not"))
            return !v.isTrue();
        return arithmetic(QStringLiteral("-"), ReportValue(qint64(0)), v);
    }
    case Kind::Binary: {
        const QString &op = node.name;
        if (op == QLatin1String("and"))
            return evaluate(*node.operands.at(0), context).isTrue() && evaluate(*node.operands.at(1), context).isTrue();
        if (op == QLatin1String("or"))
            return evaluate(*node.operands.at(0), context).isTrue() || evaluate(*node.operands.at(1), context).isTrue();
        const ReportValue a = evaluate(*node.operands.at(0), context);
        const ReportValue b = evaluate(*node.operands.at(1), context);
        if (op == QLatin1String("xor"))
            return a.isTrue() != b.isTrue();
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op.startsWith(QLatin1Char('<'))
            || op.startsWith(QLatin1Char('>')))
            return compare(op, a, b);
        return arithmetic(op, a, b);
    }
    case Kind::Call:
        return call(node, context);
    }
    return {};
}

} // namespace quelt::report
