#pragma once

#include "ExpressionFunctions.h"
#include "ReportValue.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace quelt::report {

enum class ExpressionOperator : quint8 {
    Add,
    Subtract,
    Multiply,
    Divide,
    Div,
    Mod, // + - * / div mod
    Equal,
    NotEqual,
    Less,
    Greater,
    LessOrEqual,
    GreaterOrEqual,
    And,
    Or,
    Xor,
    Not,
    Negate // unary
};

// One node of a compiled expression: twelve bytes, no allocation of its own.
struct ExpressionNode
{
    enum class Kind : quint8 {
        Literal, // literals[index]
        Integer, // a whole number that fits in 32 bits: index is the value
        Field, // names[index] is the data set, names[index + 1] the field
        Variable, // names[index]
        Unary,
        Binary,
        Call, // of `function`; an unknown one's name (upper case) is names[index]
    };
    Kind kind = Kind::Literal;
    ExpressionOperator op = ExpressionOperator::Add;
    ExpressionFunction function = ExpressionFunction::Unknown;
    quint32 size = 1; // the nodes of this one's subtree, itself included
    qint32 index = 0;
};

// The compiled form of one expression or of all the expressions of a text: nodes in postfix order
// (a node's operands stand before it, the last one right before it, each taking `size` places), and
// the literals and names they use, in flat arrays. A large template holds millions of expressions:
// each costs its nodes and literals, and names that repeat are shared.
struct ExpressionCode
{
    std::vector<ExpressionNode> nodes;
    std::vector<ReportValue> literals;
    std::vector<QString> names;

    // The roots of the operands of the node at `root`, in order.
    template<typename Out>
    void operands(quint32 root, Out &out) const
    {
        const quint32 first = root + 1 - nodes[root].size;
        for (quint32 end = root; end > first; end -= nodes[end - 1].size)
            out.push_back(end - 1);
        std::reverse(out.begin(), out.end());
    }

    // Where the code ends, and taking it back there (what a failed parse added).
    struct Mark
    {
        size_t nodes = 0, literals = 0, names = 0;
    };
    Mark mark() const { return {nodes.size(), literals.size(), names.size()}; }
    void truncate(const Mark &mark)
    {
        nodes.resize(mark.nodes);
        literals.resize(mark.literals);
        names.resize(mark.names);
    }
};

} // namespace quelt::report
