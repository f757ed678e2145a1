/*
 * Compiles report expression text into postfix nodes by recursive descent. Each precedence level
 * parses its operands first and then appends the node that joins them; the levels run from or/xor
 * down through and, not, a single comparison, + and -, * / div mod, and unary signs to primaries.
 * Every node records in size how many nodes its subtree spans, itself included, so each operand
 * block lies directly before its operator and the last node written is the root. Whole numbers
 * that fit 32 bits live inside their node; other constants go to the literal table, and names go
 * to the names table, whose strings may be shared through one QSet. parse() resets the cursor and
 * depth, and cuts the code back to its earlier mark when any step throws.
 */
#include "ExpressionParser.h"

#include <QScopeGuard>

#include <algorithm>

namespace quelt::report {

namespace {

using Kind = ExpressionNode::Kind;
using Op = ExpressionOperator;

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

// Digits may follow the first character but never start a name, since parsePrimary reads a leading
// digit as a number.
bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// The member is a copy, so sorting it leaves the caller's list alone. stable_sort keeps names of
// equal length in the given order, so the first of them is tried first.
ExpressionParser::ExpressionParser(const QStringList &dataSetNames, QSet<QString> *sharedNames)
    : m_dataSetNames(dataSetNames)
    , m_sharedNames(sharedNames)
{
    // "Machine Clicks" before "Machine": the longest name that fits is the one meant.
    std::stable_sort(m_dataSetNames.begin(), m_dataSetNames.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

quint32 ExpressionParser::parse(QStringView text, ExpressionCode &code)
{
    m_text = text;
    m_code = &code;
    // The depth is set back here because a DepthGuard whose constructor throws is never destroyed,
    // so an earlier failed parse can leave the count raised.
    m_pos = 0;
    m_depth = 0;
    // On any throw the guard cuts code back to the mark taken before anything is appended, so
    // expressions already in the same code stay intact.
    auto undo = qScopeGuard([&code, mark = code.mark()] { code.truncate(mark); });
    parseOr();
    // Parsing stops at the first text that no rule takes. Leftover text, such as the second "= c"
    // of "a = b = c", is reported with up to ten of its characters.
    if (!atEnd())
        fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 10)));
    undo.dismiss();
    // Nodes are postfix, so the root is the last node written. For "1 + 2" parsed into empty code,
    // the nodes are 1, 2 and Add with size 3, and 2 is returned.
    return quint32(code.nodes.size() - 1);
}

ExpressionParser::DepthGuard::DepthGuard(ExpressionParser &parser)
    : m_parser(parser)
{
    // parseOr, parseNot and parseUnary each take a guard. The count rises by one per open guarded
    // frame, so the 201st such frame throws.
    if (++m_parser.m_depth > MaxDepth)
        m_parser.fail(QStringLiteral("the expression is nested too deeply"));
}

void ExpressionParser::parseOr()
{
    const DepthGuard guard(*this);
    // or and xor share one level and group left to right, so a or b xor c is (a or b) xor c. As
    // words they must not run into letters, so "order" is not read as or.
    chain({{u"or", Op::Or, true}, {u"xor", Op::Xor, true}}, &ExpressionParser::parseAnd);
}

void ExpressionParser::parseAnd()
{
    // and binds tighter than or and xor but looser than not.
    chain({{u"and", Op::And, true}}, &ExpressionParser::parseNot);
}

void ExpressionParser::parseNot()
{
    const DepthGuard guard(*this);
    const size_t start = here();
    // not applies to a whole comparison, so not a = b negates a = b. Repeated nots nest through
    // the recursion.
    if (takeWord(u"not")) {
        parseNot();
        operation(Kind::Unary, Op::Not, start);
        return;
    }
    parseComparison();
}

void ExpressionParser::parseComparison()
{
    const size_t start = here();
    parseAdditive();
    // Two-character operators are tried first so that "<=" is not taken as "<" followed by "=".
    static const std::pair<QStringView, Op> operators[]
        = {{u"<>", Op::NotEqual}, {u"<=", Op::LessOrEqual}, {u">=", Op::GreaterOrEqual},
           {u"=", Op::Equal},     {u"<", Op::Less},         {u">", Op::Greater}};
    // At most one comparison is read. In a = b = c, the "= c" is left to the caller, which then
    // fails.
    for (const auto &[token, op] : operators) {
        if (take(token)) {
            parseAdditive();
            operation(Kind::Binary, op, start);
            return;
        }
    }
}

void ExpressionParser::parseAdditive()
{
    chain({{u"+", Op::Add, false}, {u"-", Op::Subtract, false}}, &ExpressionParser::parseTerm);
}

void ExpressionParser::parseTerm()
{
    chain({{u"*", Op::Multiply, false}, {u"/", Op::Divide, false}, {u"div", Op::Div, true}, {u"mod", Op::Mod, true}},
          &ExpressionParser::parseUnary);
}

// Operands joined left to right by any of `operators`: a - b - c is (a - b) - c.
void ExpressionParser::chain(std::initializer_list<Infix> operators, void (ExpressionParser::*operand)())
{
    // start is taken before the first operand, so each Binary node spans everything since it, the
    // previous result included. a - b - c writes a, b, Subtract (size 3), c, Subtract (size 5).
    const size_t start = here();
    (this->*operand)();
    for (;;) {
        auto taken = std::find_if(operators.begin(), operators.end(), [&](const Infix &infix) {
            // Operators are tried in list order. Symbols match exactly; words match in any case
            // and only when no letter, digit or underscore follows.
            return infix.word ? takeWord(infix.token) : take(infix.token);
        });
        if (taken == operators.end())
            return;
        (this->*operand)();
        operation(Kind::Binary, taken->op, start);
    }
}

void ExpressionParser::parseUnary()
{
    const DepthGuard guard(*this);
    const size_t start = here();
    // A leading minus binds tighter than * and /, so -a * b is (-a) * b, and --a nests two Negate
    // nodes.
    if (take(u"-")) {
        parseUnary();
        operation(Kind::Unary, Op::Negate, start);
        return;
    }
    // A unary plus writes no node; its operand alone stands for it.
    if (take(u"+")) {
        parseUnary();
        return;
    }
    parsePrimary();
}

void ExpressionParser::parsePrimary()
{
    skipBlanks();
    if (atEnd())
        fail(QStringLiteral("the expression ends too early"));
    const QChar c = m_text.at(m_pos);
    if (c == QLatin1Char('(')) {
        // Parentheses write no node of their own; the inner expression's root takes their place.
        ++m_pos;
        parseOr();
        if (!take(u")"))
            fail(QStringLiteral("\")\" expected"));
        return;
    }
    // In the place of an operand "<" opens a reference, never a comparison.
    if (c == QLatin1Char('<'))
        return parseReference();
    // '#' opens text too, so #13 is a character code and never a number.
    if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
        return parseString();
    // .5 is a number, but a lone "." fails in parseNumber.
    if (c.isDigit() || c == QLatin1Char('.'))
        return parseNumber();
    // Data-set names from the list are tried before plain identifiers, because such a name may
    // hold blanks.
    if (parseNamedField())
        return;
    if (isIdentifierStart(c))
        return parseIdentifier();
    fail(QStringLiteral("unexpected \"%1\"").arg(c));
}

// <Name>, <Page#>, <DataSet."Field">: a data-set name may hold blanks.
void ExpressionParser::parseReference()
{
    ++m_pos; // '<'
    const qsizetype start = m_pos;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('>'))
            break;
        // A dot ends the data-set part only when a double quote follows it, so a name like a.b
        // stays whole.
        if (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('"'))
            break;
        ++m_pos;
    }
    // Text that ends before '>' or '."' is an unclosed reference.
    if (m_pos >= m_text.size())
        fail(QStringLiteral("\">\" expected"));
    // Blanks around the name are trimmed, so < Page# > names Page#.
    const QString reference = m_text.mid(start, m_pos - start).trimmed().toString();
    if (reference.isEmpty())
        fail(QStringLiteral("empty reference"));
    if (m_text.at(m_pos) == QLatin1Char('.')) {
        ++m_pos;
        const QString field = quotedField();
        named(Kind::Field, reference, field);
    } else {
        named(Kind::Variable, reference);
    }
    // After the quoted field the closing '>' must follow at once; no blanks are skipped here.
    if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('>'))
        fail(QStringLiteral("\">\" expected"));
    ++m_pos;
}

// Data set."Field" where the data set is one of the names given: a name may hold blanks
// (Machine Clicks."SerialNumber"). False when no name fits.
bool ExpressionParser::parseNamedField()
{
    const QStringView rest = m_text.mid(m_pos);
    for (const QString &dataSet : std::as_const(m_dataSetNames)) {
        // Matching ignores letter case, but the node records the name as the list spells it. The
        // name must be followed directly by a dot and a double quote.
        if (dataSet.isEmpty() || !rest.startsWith(dataSet, Qt::CaseInsensitive)
            || !rest.mid(dataSet.size()).startsWith(u".\""))
            continue;
        // Moves past the name and the dot, leaving the cursor on the opening double quote that
        // quotedField expects.
        m_pos += dataSet.size() + 1;
        const QString field = quotedField();
        named(Kind::Field, dataSet, field);
        return true;
    }
    return false;
}

// 'text', 'it''s', #13#10 and their concatenations ('a'#13'b').
void ExpressionParser::parseString()
{
    QString value;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('\'')) {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("unterminated text"));
                const QChar d = m_text.at(m_pos++);
                if (d != QLatin1Char('\'')) {
                    value += d;
                } else if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                    value += d;
                    ++m_pos;
                } else {
                    break;
                }
            }
        } else if (c == QLatin1Char('#')) {
            ++m_pos;
            const qsizetype start = m_pos;
            // The code is read as decimal digits only. A '#' with no digit gives an empty number,
            // which toUInt rejects.
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
            bool ok = false;
            const uint code = m_text.mid(start, m_pos - start).toUInt(&ok);
            // A code above 0xFFFF does not fit one UTF-16 unit and fails; #65 adds an A.
            if (!ok || code > 0xFFFF)
                fail(QStringLiteral("bad character code"));
            value += QChar(char16_t(code));
        } else {
            break;
        }
    }
    // Parts join only when they touch, and the result is one literal. 'a' 'b' is not joined,
    // because the blank ends the loop and 'b' is left unparsed.
    literal(value);
}

void ExpressionParser::parseNumber()
{
    const qsizetype start = m_pos;
    bool fraction = false;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        // A dot is taken only once and only before a digit. 1.5 reads whole, the second dot of
        // 1.2.3 ends the number, and 1. stops before its dot.
        if (c == QLatin1Char('.') && !fraction && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())
            fraction = true;
        else if (!c.isDigit())
            break;
        ++m_pos;
    }
    const QStringView digits = m_text.mid(start, m_pos - start);
    bool ok = false;
    // A number with a fraction becomes a double. A whole number becomes qint64, and one too big
    // for qint64 falls back to double.
    if (fraction) {
        literal(digits.toDouble(&ok));
    } else if (const qint64 whole = digits.toLongLong(&ok); ok) {
        literal(whole);
    } else {
        literal(digits.toDouble(&ok));
    }
    if (!ok)
        fail(QStringLiteral("bad number \"%1\"").arg(digits));
}

// A function call, True/False, DataSet."Field", or a variable name (Page#, TotalPages#, Line#).
void ExpressionParser::parseIdentifier()
{
    const QString word = identifier();
    // A data-set name that is not in the list still makes a field when ." follows it directly.
    // Names holding blanks are only found through the list.
    if (m_pos + 1 < m_text.size() && m_text.at(m_pos) == QLatin1Char('.') && m_text.at(m_pos + 1) == QLatin1Char('"')) {
        ++m_pos;
        const QString field = quotedField();
        named(Kind::Field, word, field);
        return;
    }
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return literal(true);
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return literal(false);
    // Only a "(" after the name, blanks allowed, makes a call. Otherwise the word is a variable,
    // with any trailing # included.
    if (take(u"("))
        return parseCall(word);
    named(Kind::Variable, word);
}

// The arguments after "(": expressions, but a bare name where the function takes a band.
void ExpressionParser::parseCall(const QString &word)
{
    // start is taken after "(", so the Call node's size covers its argument nodes and itself.
    // SUM(1, 2) writes 1, 2, then Call with size 3.
    const size_t start = here();
    const ExpressionFunctionInfo *info = ExpressionFunctionInfo::named(word);
    // An empty argument list writes no argument nodes and leaves a Call of size 1.
    if (!take(u")")) {
        int arguments = 0;
        do {
            skipBlanks();
            // At the function's band argument, a bare name is stored as a text literal rather than
            // as a variable. Anything else in that place, such as a reference in angle brackets,
            // is parsed as an expression.
            if (info && arguments == info->bandArgument && m_pos < m_text.size() && isIdentifierStart(m_text.at(m_pos)))
                literal(identifier());
            else
                parseOr();
            ++arguments;
        } while (take(u","));
        if (!take(u")"))
            fail(QStringLiteral("\")\" expected"));
    }
    ExpressionNode node;
    node.kind = Kind::Call;
    node.size = quint32(here() - start + 1);
    // A known function is stored by its enum. An unknown one is stored by the index of its
    // upper-cased name, so myFunc and MYFUNC are recorded alike.
    if (info)
        node.function = info->function;
    else
        node.index = name(word.toUpper());
    m_code->nodes.push_back(node);
}

void ExpressionParser::skipBlanks()
{
    while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
        ++m_pos;
}

bool ExpressionParser::atEnd()
{
    skipBlanks();
    return m_pos >= m_text.size();
}

bool ExpressionParser::take(QStringView token)
{
    skipBlanks();
    // Blanks are skipped even when the token does not match, so after a failed take the cursor
    // stands past them.
    if (m_text.mid(m_pos).startsWith(token)) {
        m_pos += token.size();
        return true;
    }
    return false;
}

bool ExpressionParser::takeWord(QStringView word)
{
    skipBlanks();
    if (!m_text.mid(m_pos).startsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype end = m_pos + word.size();
    // A word followed by a letter, digit or underscore is part of a longer name, so "modulo" is
    // not mod.
    if (end < m_text.size() && isIdentifierPart(m_text.at(end)))
        return false;
    m_pos = end;
    return true;
}

QString ExpressionParser::identifier()
{
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && isIdentifierPart(m_text.at(m_pos)))
        ++m_pos;
    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('#'))
        ++m_pos; // Page#, TotalPages#, Line#
    return m_text.mid(start, m_pos - start).toString();
}

// "Field name" after the dot of a field reference.
QString ExpressionParser::quotedField()
{
    if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('"'))
        fail(QStringLiteral("field name in double quotes expected"));
    // The field ends at the next double quote, so a field name cannot itself hold one.
    const qsizetype end = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
    if (end < 0)
        fail(QStringLiteral("unterminated field name"));
    const QString field = m_text.mid(m_pos + 1, end - m_pos - 1).toString();
    m_pos = end + 1;
    return field;
}

void ExpressionParser::fail(const QString &what) const
{
    // Positions in the message count from one: a fault at the first character reports position 1.
    throw ExpressionError(QStringLiteral("%1 at position %2 of \"%3\"").arg(what).arg(m_pos + 1).arg(m_text));
}

void ExpressionParser::operation(Kind kind, Op op, size_t start)
{
    ExpressionNode node;
    node.kind = kind;
    node.op = op;
    node.size = quint32(here() - start + 1);
    m_code->nodes.push_back(node);
}

void ExpressionParser::literal(ReportValue value)
{
    ExpressionNode node;
    // Whole numbers that fit 32 bits live in the node itself; all other values go to the literal
    // table at index. 5 becomes an Integer node with index 5, while 5000000000 becomes a Literal.
    if (value.type() == ReportValue::Type::Integer && value.toInteger() == qint32(value.toInteger())) {
        node.kind = Kind::Integer;
        node.index = qint32(value.toInteger());
    } else {
        node.kind = Kind::Literal;
        node.index = qint32(m_code->literals.size());
        m_code->literals.push_back(std::move(value));
    }
    m_code->nodes.push_back(node);
}

void ExpressionParser::named(Kind kind, const QString &first, const QString &field)
{
    ExpressionNode node;
    node.kind = kind;
    node.index = name(first);
    // A field writes two consecutive names, data set then field. The node points at the first, so
    // the field name is at index + 1.
    if (kind == Kind::Field)
        name(field);
    m_code->nodes.push_back(node);
}

qint32 ExpressionParser::name(const QString &text)
{
    // Every call appends a new entry, even for a name already in this code. The shared set only
    // lets equal strings across all parsed code share one QString.
    const qint32 index = qint32(m_code->names.size());
    if (!m_sharedNames) {
        m_code->names.push_back(text);
    } else {
        auto it = m_sharedNames->constFind(text);
        if (it == m_sharedNames->cend())
            it = m_sharedNames->insert(text);
        m_code->names.push_back(*it);
    }
    return index;
}

} // namespace quelt::report
