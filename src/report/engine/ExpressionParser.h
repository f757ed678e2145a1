#pragma once

#include "Expression.h"

#include <QStringList>

namespace quelt::report {

// Recursive descent over the expression text; see Expression for the language.
class ExpressionParser
{
public:
    // `dataSetNames`: the names a field reference may start with; a name that holds blanks is
    // only known as one through them.
    explicit ExpressionParser(const QString &text, const QStringList &dataSetNames = {});
    std::shared_ptr<const ExpressionNode> parseAll();

private:
    using Node = std::shared_ptr<const ExpressionNode>;

    Node parseOr();
    Node parseAnd();
    Node parseNot();
    Node parseComparison();
    Node parseAdditive();
    Node parseTerm();
    Node parseUnary();
    Node parsePrimary();
    Node parseReference();
    Node parseString();
    Node parseNumber();
    Node parseIdentifier();
    Node parseNamedField();

    void skipBlanks();
    bool atEnd();
    bool take(QStringView token);
    bool takeWord(QStringView word);
    QString identifier();
    QString quotedField();
    [[noreturn]] void fail(const QString &what) const;

    static Node binary(const QString &op, Node left, Node right);

    // Nesting is bounded: a template is outside input, and each level is a frame on the stack.
    static constexpr int MaxDepth = 200;
    struct DepthGuard
    {
        explicit DepthGuard(ExpressionParser &parser);
        ~DepthGuard() { --m_parser.m_depth; }
        ExpressionParser &m_parser;
    };

    QString m_text;
    QStringList m_dataSetNames; // longest first
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace quelt::report
