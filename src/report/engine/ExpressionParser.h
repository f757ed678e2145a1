#pragma once

#include "Expression.h"

#include <QSet>
#include <QStringList>

#include <initializer_list>

namespace quelt::report {

// Recursive descent over the expression text, writing the compiled nodes; see Expression for the
// language and ExpressionCode for the form.
class ExpressionParser
{
public:
    // `dataSetNames`: the names a field reference may start with; a name that holds blanks is
    // only known as one through them. `sharedNames`, when given, keeps one copy of each name of a
    // field, data set or variable across everything parsed with it.
    explicit ExpressionParser(const QStringList &dataSetNames = {}, QSet<QString> *sharedNames = nullptr);

    // Appends the nodes of the expression `text` to `code` and returns its root. Throws
    // ExpressionError, and then leaves `code` as it was.
    quint32 parse(QStringView text, ExpressionCode &code);

private:
    void parseOr();
    void parseAnd();
    void parseNot();
    void parseComparison();
    void parseAdditive();
    void parseTerm();
    void parseUnary();
    void parsePrimary();
    void parseReference();
    void parseString();
    void parseNumber();
    void parseIdentifier();
    void parseCall(const QString &name);
    bool parseNamedField();

    // An infix operator: a symbol, or a word that no letter or digit follows.
    struct Infix
    {
        QStringView token;
        ExpressionOperator op;
        bool word;
    };
    void chain(std::initializer_list<Infix> operators, void (ExpressionParser::*operand)());

    void skipBlanks();
    bool atEnd();
    bool take(QStringView token);
    bool takeWord(QStringView word);
    QString identifier();
    QString quotedField();
    [[noreturn]] void fail(const QString &what) const;

    // The nodes written: each closes the operands written since `start`.
    size_t here() const { return m_code->nodes.size(); }
    void operation(ExpressionNode::Kind kind, ExpressionOperator op, size_t start);
    void literal(ReportValue value);
    void named(ExpressionNode::Kind kind, const QString &name, const QString &field = QString());
    qint32 name(const QString &name);

    // Nesting is bounded: a template is outside input, and each level is a frame on the stack.
    static constexpr int MaxDepth = 200;
    struct DepthGuard
    {
        explicit DepthGuard(ExpressionParser &parser);
        ~DepthGuard() { --m_parser.m_depth; }
        ExpressionParser &m_parser;
    };

    QStringView m_text; // while parse() runs
    QStringList m_dataSetNames; // longest first
    QSet<QString> *m_sharedNames;
    ExpressionCode *m_code = nullptr;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace quelt::report
