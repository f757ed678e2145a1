/*
 * Evaluates a compiled expression by walking its postfix nodes from a root. value() dispatches on
 * the node kind: a unary node's operand sits just before it, chains of binary nodes are unrolled
 * by chain(), and calls check their argument count against the function table before running.
 * Arithmetic mixes integers, money, doubles and text by fixed rules. An unknown function, a bad
 * operand, overflow or division by zero throws an ExpressionError, which ends the whole
 * evaluation. Fields, variables and aggregates come from the caller's ExpressionContext; an
 * aggregate gets its argument as an Expression that shares the same code.
 */
#include "Expression.h"

#include "DisplayFormat.h"
#include "ExpressionParser.h"

#include <QVarLengthArray>

namespace quelt::report {

namespace {

using Kind = ExpressionNode::Kind;
using Op = ExpressionOperator;
using Type = ReportValue::Type;

[[noreturn]] void fail(const QString &message)
{
    throw ExpressionError(message);
}

QString symbol(Op op)
{
    // The table is indexed by the operator's enum value, so its order must follow
    // ExpressionOperator; Negate prints as "-".
    static const char *const symbols[]
        = {"+", "-", "*", "/", "div", "mod", "=", "<>", "<", ">", "<=", ">=", "and", "or", "xor", "not", "-"};
    return QString::fromLatin1(symbols[int(op)]);
}

template<typename Overflows>
qint64 checked(Overflows overflows, qint64 p, qint64 q)
{
    qint64 r = 0;
    // The overflow helpers store the result through the pointer and return true when it did not
    // fit.
    if (overflows(p, q, &r))
        fail(QStringLiteral("whole-number overflow"));
    return r;
}

Money asMoney(const ReportValue &v)
{
    if (v.type() == Type::Money)
        return v.toMoney();
    qint64 units = 0;
    // A whole number becomes money by scaling into units; a product that does not fit in 64 bits
    // is an error rather than a wrapped value.
    if (qMulOverflow(v.toInteger(), Money::Scale, &units))
        fail(QStringLiteral("amount out of range"));
    return Money::fromUnits(units);
}

// + - * / div mod.
ReportValue arithmetic(Op op, const ReportValue &a, const ReportValue &b)
{
    // Text joins with anything under "+".
    if (op == Op::Add && (a.type() == Type::Text || b.type() == Type::Text))
        return a.toDisplayText() + b.toDisplayText();
    // A null operand counts as zero.
    const ReportValue x = a.isNull() ? ReportValue(qint64(0)) : a;
    const ReportValue y = b.isNull() ? ReportValue(qint64(0)) : b;
    // Operands that are still not numeric, such as text under "-", fail with the operator's symbol
    // in the message.
    if (!x.isNumeric() || !y.isNumeric())
        fail(QStringLiteral("\"%1\" needs numbers").arg(symbol(op)));

    if (op == Op::Div || op == Op::Mod) {
        // div and mod take only two Integer operands, not Money or Double, and truncate toward
        // zero as in C++: -7 div 2 is -3 and -7 mod 2 is -1.
        if (x.type() != Type::Integer || y.type() != Type::Integer)
            fail(QStringLiteral("\"%1\" needs whole numbers").arg(symbol(op)));
        if (y.toInteger() == 0)
            fail(QStringLiteral("division by zero"));
        return op == Op::Div ? x.toInteger() / y.toInteger() : x.toInteger() % y.toInteger();
    }
    if (op == Op::Divide) {
        // "/" always gives a double, even for whole numbers: 7 / 2 is 3.5. Its zero check is made
        // on the divisor converted to double.
        if (y.toDouble() == 0)
            fail(QStringLiteral("division by zero"));
        return x.toDouble() / y.toDouble();
    }
    // A double on either side makes the result a double, with money as well.
    if (x.type() == Type::Double || y.type() == Type::Double) {
        const double p = x.toDouble(), q = y.toDouble();
        return op == Op::Add ? p + q : op == Op::Subtract ? p - q : p * q;
    }
    // Integer with integer stays an integer, and overflow is an error rather than wrapping.
    if (x.type() == Type::Integer && y.type() == Type::Integer) {
        const qint64 p = x.toInteger(), q = y.toInteger();
        if (op == Op::Add)
            return checked(qAddOverflow<qint64>, p, q);
        if (op == Op::Subtract)
            return checked(qSubOverflow<qint64>, p, q);
        return checked(qMulOverflow<qint64>, p, q);
    }
    // Money with money or whole numbers stays exact.
    try {
        // From here one operand is Money and the other is Money or Integer; adding 3 to money
        // first scales 3 into units.
        if (op == Op::Add)
            return asMoney(x) + asMoney(y);
        if (op == Op::Subtract)
            return asMoney(x) - asMoney(y);
        // Multiplication stays exact only when one side is a whole number.
        if (x.type() == Type::Integer)
            return y.toMoney().times(x.toInteger());
        if (y.type() == Type::Integer)
            return x.toMoney().times(y.toInteger());
    } catch (const std::overflow_error &) {
        fail(QStringLiteral("amount out of range"));
    }
    return x.toDouble() * y.toDouble(); // money times money
}

bool compare(Op op, const ReportValue &a, const ReportValue &b)
{
    // All six relations come from one three-way compare; the default branch serves GreaterOrEqual.
    const int c = ReportValue::compare(a, b);
    switch (op) {
    case Op::Equal:
        return c == 0;
    case Op::NotEqual:
        return c != 0;
    case Op::Less:
        return c < 0;
    case Op::Greater:
        return c > 0;
    case Op::LessOrEqual:
        return c <= 0;
    default:
        return c >= 0;
    }
}

// Walks the nodes of one code from a root.
class Evaluator
{
public:
    // The evaluator holds references, so the shared pointer, the node vector and the context must
    // outlive it, as they do for the temporary made in evaluate().
    Evaluator(const std::shared_ptr<const ExpressionCode> &code, ExpressionContext &context)
        : m_code(code)
        , m_nodes(code->nodes)
        , m_context(context)
    {
    }

    ReportValue value(quint32 at)
    {
        const ExpressionNode &node = m_nodes[at];
        switch (node.kind) {
        case Kind::Literal:
            return m_code->literals[node.index];
        case Kind::Integer:
            // Whole numbers that fit in 32 bits live in the node's index and use no literal slot.
            return qint64(node.index);
        case Kind::Field:
            return m_context.field(m_code->names[node.index], m_code->names[node.index + 1]);
        case Kind::Variable:
            return m_context.variable(m_code->names[node.index]);
        case Kind::Unary: {
            // The operand is the node right before this one. Negation is 0 - v, so a null negates
            // to 0 and text fails as it does under "-".
            const ReportValue v = value(at - 1);
            if (node.op == Op::Not)
                return !v.isTrue();
            return arithmetic(Op::Subtract, ReportValue(qint64(0)), v);
        }
        case Kind::Binary:
            return chain(at);
        case Kind::Call:
            return call(at);
        }
        return {};
    }

private:
    // a + b - c + ... is a spine of binary nodes down the left, as long as the text is: it is
    // worked from its bottom up in a loop, so that a long chain takes no stack. (Right operands
    // nest only through parentheses, which the parser bounds.)
    ReportValue chain(quint32 at)
    {
        QVarLengthArray<quint32, 16> spine;
        // Each step skips the right operand (at - 1, spanning its size) to reach the left
        // operand's root, collecting binary nodes until it reaches a leaf. For a + b - c, coded as
        // a b + c - at 0..4, the spine is [4, 2] and the leaf is node 0.
        for (; m_nodes[at].kind == Kind::Binary; at = at - 1 - m_nodes[at - 1].size)
            spine.push_back(at);
        ReportValue result = value(at);
        // Walking the spine in reverse applies the deepest operator first: + with node 1, then -
        // with node 3, which keeps left-to-right order.
        for (auto node = spine.crbegin(); node != spine.crend(); ++node)
            result = binary(m_nodes[*node].op, result, *node - 1);
        return result;
    }

    ReportValue binary(Op op, const ReportValue &a, quint32 right)
    {
        // and/or short-circuit: when the left side decides, the right operand is never evaluated,
        // and so neither are its errors. Xor evaluates both.
        if (op == Op::And)
            return a.isTrue() && value(right).isTrue();
        if (op == Op::Or)
            return a.isTrue() || value(right).isTrue();
        const ReportValue b = value(right);
        if (op == Op::Xor)
            return a.isTrue() != b.isTrue();
        // This relies on the comparison operators standing together from Equal to GreaterOrEqual
        // in the enum.
        if (op >= Op::Equal && op <= Op::GreaterOrEqual)
            return compare(op, a, b);
        return arithmetic(op, a, b);
    }

    ReportValue call(quint32 at)
    {
        const ExpressionNode &node = m_nodes[at];
        // For an unknown function of() gives the table's catch-all row, and the check below
        // reports the name kept in names.
        const ExpressionFunctionInfo &info = ExpressionFunctionInfo::of(node.function);
        if (node.function == ExpressionFunction::Unknown)
            fail(QStringLiteral("unknown function %1").arg(m_code->names[node.index]));
        QVarLengthArray<quint32, 4> args;
        m_code->operands(at, args);
        // The message reads, for example, "IIF takes 3 arguments" or "SUM takes 1 to 3 arguments".
        if (args.size() < info.minArguments || args.size() > info.maxArguments) {
            const QString count = info.minArguments == info.maxArguments
                ? QString::number(info.minArguments)
                : QStringLiteral("%1 to %2").arg(info.minArguments).arg(info.maxArguments);
            fail(QStringLiteral("%1 takes %2 arguments").arg(info.name, count));
        }
        if (info.aggregate)
            return aggregate(*info.aggregate, info.bandArgument, args);
        switch (node.function) {
        case ExpressionFunction::Iif:
            // IIF evaluates only the branch it picks.
            return value(args[0]).isTrue() ? value(args[1]) : value(args[2]);
        case ExpressionFunction::FormatFloat:
            // The format comes first and the value second; the format is evaluated and used as
            // text.
            return DisplayFormat::formatFloat(value(args[0]).toDisplayText(), value(args[1]));
        case ExpressionFunction::FormatDateTime:
            return DisplayFormat::formatDateTime(value(args[0]).toDisplayText(), value(args[1]));
        default:
            return {};
        }
    }

    // The band argument is a bare name read as a literal; anything else names no band.
    ReportValue aggregate(Aggregate function, int bandArgument, const QVarLengthArray<quint32, 4> &args)
    {
        QString band;
        // The band argument is read from its node, not evaluated: a literal or a small whole
        // number names the band by its text, and any other node leaves the band empty, meaning the
        // band in scope.
        if (args.size() > bandArgument) {
            const ExpressionNode &node = m_nodes[args[bandArgument]];
            if (node.kind == Kind::Literal)
                band = m_code->literals[node.index].toDisplayText();
            else if (node.kind == Kind::Integer)
                band = ReportValue(qint64(node.index)).toDisplayText();
        }
        const int flagsArgument = bandArgument + 1;
        // Flags are evaluated and truncated to int through a double, so 1.9 gives 1; missing flags
        // mean 0.
        const int flags = args.size() > flagsArgument ? int(value(args[flagsArgument]).toDouble()) : 0;
        // COUNT has no per-row expression, so the context gets null.
        if (function == Aggregate::Count)
            return m_context.aggregate(function, nullptr, band, flags);
        // The argument shares this code under the new root args[0]; its address is valid only for
        // the duration of the context's call.
        const Expression argument(m_code, args[0]);
        return m_context.aggregate(function, &argument, band, flags);
    }

    // A reference to the caller's pointer, so building an Evaluator takes no extra reference
    // count.
    const std::shared_ptr<const ExpressionCode> &m_code;
    const std::vector<ExpressionNode> &m_nodes;
    ExpressionContext &m_context;
};

} // namespace

ExpressionError::ExpressionError(const QString &message)
    : QueltError(message)
{
}

Expression::Expression(std::shared_ptr<const ExpressionCode> code, quint32 root)
    : m_code(std::move(code))
    , m_root(root)
{
}

Expression Expression::parse(const QString &text, const QStringList &dataSetNames)
{
    auto code = std::make_shared<ExpressionCode>();
    // Each parse gets its own code; the parser fills it and returns the root node.
    const quint32 root = ExpressionParser(dataSetNames).parse(text, *code);
    return Expression(std::move(code), root);
}

ReportValue Expression::add(const ReportValue &a, const ReportValue &b)
{
    return arithmetic(Op::Add, a, b);
}

ReportValue Expression::evaluate(ExpressionContext &context) const
{
    // A default-constructed expression evaluates to a null value, not an error.
    if (!m_code)
        return {};
    return Evaluator(m_code, context).value(m_root);
}

} // namespace quelt::report
