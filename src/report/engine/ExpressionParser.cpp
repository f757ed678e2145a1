#include "ExpressionParser.h"

#include <algorithm>

namespace quelt::report {

namespace {

using Kind = ExpressionNode::Kind;

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

ExpressionParser::ExpressionParser(const QString &text, const QStringList &dataSetNames)
    : m_text(text)
    , m_dataSetNames(dataSetNames)
{
    // "Machine Clicks" before "Machine": the longest name that fits is the one meant.
    std::stable_sort(m_dataSetNames.begin(), m_dataSetNames.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

std::shared_ptr<const ExpressionNode> ExpressionParser::parseAll()
{
    Node node = parseOr();
    if (!atEnd())
        fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_pos, 10)));
    return node;
}

ExpressionParser::DepthGuard::DepthGuard(ExpressionParser &parser)
    : m_parser(parser)
{
    if (++m_parser.m_depth > MaxDepth)
        m_parser.fail(QStringLiteral("the expression is nested too deeply"));
}

ExpressionParser::Node ExpressionParser::parseOr()
{
    const DepthGuard guard(*this);
    Node left = parseAnd();
    for (;;) {
        if (takeWord(u"or"))
            left = binary(QStringLiteral("or"), left, parseAnd());
        else if (takeWord(u"xor"))
            left = binary(QStringLiteral("xor"), left, parseAnd());
        else
            return left;
    }
}

ExpressionParser::Node ExpressionParser::parseAnd()
{
    Node left = parseNot();
    while (takeWord(u"and"))
        left = binary(QStringLiteral("and"), left, parseNot());
    return left;
}

ExpressionParser::Node ExpressionParser::parseNot()
{
    const DepthGuard guard(*this);
    if (takeWord(u"not")) {
        auto node = std::make_shared<ExpressionNode>();
        node->kind = Kind::Unary;
        node->name = QStringLiteral("not");
        node->operands.append(parseNot());
        return node;
    }
    return parseComparison();
}

ExpressionParser::Node ExpressionParser::parseComparison()
{
    Node left = parseAdditive();
    static const QStringView operators[] = {u"<>", u"<=", u">=", u"=", u"<", u">"};
    for (const QStringView op : operators) {
        if (take(op))
            return binary(op.toString(), left, parseAdditive());
    }
    return left;
}

ExpressionParser::Node ExpressionParser::parseAdditive()
{
    Node left = parseTerm();
    for (;;) {
        if (take(u"+"))
            left = binary(QStringLiteral("+"), left, parseTerm());
        else if (take(u"-"))
            left = binary(QStringLiteral("-"), left, parseTerm());
        else
            return left;
    }
}

ExpressionParser::Node ExpressionParser::parseTerm()
{
    Node left = parseUnary();
    for (;;) {
        if (take(u"*"))
            left = binary(QStringLiteral("*"), left, parseUnary());
        else if (take(u"/"))
            left = binary(QStringLiteral("/"), left, parseUnary());
        else if (takeWord(u"div"))
            left = binary(QStringLiteral("div"), left, parseUnary());
        else if (takeWord(u"mod"))
            left = binary(QStringLiteral("mod"), left, parseUnary());
        else
            return left;
    }
}

ExpressionParser::Node ExpressionParser::parseUnary()
{
    const DepthGuard guard(*this);
    if (take(u"-")) {
        auto node = std::make_shared<ExpressionNode>();
        node->kind = Kind::Unary;
        node->name = QStringLiteral("-");
        node->operands.append(parseUnary());
        return node;
    }
    if (take(u"+"))
        return parseUnary();
    return parsePrimary();
}

ExpressionParser::Node ExpressionParser::parsePrimary()
{
    skipBlanks();
    if (atEnd())
        fail(QStringLiteral("the expression ends too early"));
    const QChar c = m_text.at(m_pos);
    if (c == QLatin1Char('(')) {
        ++m_pos;
        Node inner = parseOr();
        if (!take(u")"))
            fail(QStringLiteral("\")\" expected"));
        return inner;
    }
    // In the place of an operand "<" opens a reference, never a comparison.
    if (c == QLatin1Char('<'))
        return parseReference();
    if (c == QLatin1Char('\'') || c == QLatin1Char('#'))
        return parseString();
    if (c.isDigit() || c == QLatin1Char('.'))
        return parseNumber();
    if (Node field = parseNamedField())
        return field;
    if (isIdentifierStart(c))
        return parseIdentifier();
    fail(QStringLiteral("unexpected \"%1\"").arg(c));
}

// <Name>, <Page#>, <DataSet."Field">: a data-set name may hold blanks.
ExpressionParser::Node ExpressionParser::parseReference()
{
    ++m_pos; // '<'
    const qsizetype start = m_pos;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('>'))
            break;
        if (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('"'))
            break;
        ++m_pos;
    }
    if (m_pos >= m_text.size())
        fail(QStringLiteral("\">\" expected"));
    const QString name = m_text.mid(start, m_pos - start).trimmed();
    if (name.isEmpty())
        fail(QStringLiteral("empty reference"));
    auto node = std::make_shared<ExpressionNode>();
    if (m_text.at(m_pos) == QLatin1Char('.')) {
        ++m_pos;
        node->kind = Kind::Field;
        node->name = name;
        node->field = quotedField();
    } else {
        node->kind = Kind::Variable;
        node->name = name;
    }
    if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('>'))
        fail(QStringLiteral("\">\" expected"));
    ++m_pos;
    return node;
}

// Data set."Field" where the data set is one of the names given: a name may hold blanks
// (Machine Clicks."SerialNumber"). Null when no name fits.
ExpressionParser::Node ExpressionParser::parseNamedField()
{
    const QStringView rest = QStringView(m_text).mid(m_pos);
    for (const QString &name : std::as_const(m_dataSetNames)) {
        if (name.isEmpty() || !rest.startsWith(name, Qt::CaseInsensitive) || !rest.mid(name.size()).startsWith(u".\""))
            continue;
        m_pos += name.size() + 1;
        auto node = std::make_shared<ExpressionNode>();
        node->kind = Kind::Field;
        node->name = name;
        node->field = quotedField();
        return node;
    }
    return nullptr;
}

// 'text', 'it''s', #13#10 and their concatenations ('a'#13'b').
ExpressionParser::Node ExpressionParser::parseString()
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
            while (m_pos < m_text.size() && m_text.at(m_pos).isDigit())
                ++m_pos;
            bool ok = false;
            const uint code = m_text.mid(start, m_pos - start).toUInt(&ok);
            if (!ok || code > 0xFFFF)
                fail(QStringLiteral("bad character code"));
            value += QChar(char16_t(code));
        } else {
            break;
        }
    }
    auto node = std::make_shared<ExpressionNode>();
    node->literal = value;
    return node;
}

ExpressionParser::Node ExpressionParser::parseNumber()
{
    const qsizetype start = m_pos;
    bool fraction = false;
    while (m_pos < m_text.size()) {
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('.') && !fraction && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())
            fraction = true;
        else if (!c.isDigit())
            break;
        ++m_pos;
    }
    const QString digits = m_text.mid(start, m_pos - start);
    bool ok = false;
    auto node = std::make_shared<ExpressionNode>();
    if (fraction) {
        node->literal = digits.toDouble(&ok);
    } else {
        node->literal = digits.toLongLong(&ok);
        if (!ok)
            node->literal = digits.toDouble(&ok);
    }
    if (!ok)
        fail(QStringLiteral("bad number \"%1\"").arg(digits));
    return node;
}

// A function call, True/False, DataSet."Field", or a variable name (Page#, TotalPages#, Line#).
ExpressionParser::Node ExpressionParser::parseIdentifier()
{
    const QString name = identifier();
    auto node = std::make_shared<ExpressionNode>();
    if (m_pos + 1 < m_text.size() && m_text.at(m_pos) == QLatin1Char('.') && m_text.at(m_pos + 1) == QLatin1Char('"')) {
        ++m_pos;
        node->kind = Kind::Field;
        node->name = name;
        node->field = quotedField();
        return node;
    }
    if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        node->literal = true;
        return node;
    }
    if (name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        node->literal = false;
        return node;
    }
    if (take(u"(")) {
        node->kind = Kind::Call;
        node->name = name.toUpper();
        if (!take(u")")) {
            do {
                skipBlanks();
                // The band argument of an aggregate is a bare band name.
                const bool bandArgument = node->operands.size() == 1
                    && (node->name == QLatin1String("SUM") || node->name == QLatin1String("MIN")
                        || node->name == QLatin1String("MAX") || node->name == QLatin1String("AVG"));
                if ((bandArgument || (node->name == QLatin1String("COUNT") && node->operands.isEmpty()))
                    && m_pos < m_text.size() && isIdentifierStart(m_text.at(m_pos))) {
                    auto band = std::make_shared<ExpressionNode>();
                    band->literal = identifier();
                    node->operands.append(band);
                } else {
                    node->operands.append(parseOr());
                }
            } while (take(u","));
            if (!take(u")"))
                fail(QStringLiteral("\")\" expected"));
        }
        return node;
    }
    node->kind = Kind::Variable;
    node->name = name;
    return node;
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
    if (QStringView(m_text).mid(m_pos).startsWith(token)) {
        m_pos += token.size();
        return true;
    }
    return false;
}

bool ExpressionParser::takeWord(QStringView word)
{
    skipBlanks();
    if (!QStringView(m_text).mid(m_pos).startsWith(word, Qt::CaseInsensitive))
        return false;
    const qsizetype end = m_pos + word.size();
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
    return m_text.mid(start, m_pos - start);
}

// "Field name" after the dot of a field reference.
QString ExpressionParser::quotedField()
{
    if (m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('"'))
        fail(QStringLiteral("field name in double quotes expected"));
    const qsizetype end = m_text.indexOf(QLatin1Char('"'), m_pos + 1);
    if (end < 0)
        fail(QStringLiteral("unterminated field name"));
    const QString field = m_text.mid(m_pos + 1, end - m_pos - 1);
    m_pos = end + 1;
    return field;
}

void ExpressionParser::fail(const QString &what) const
{
    throw ExpressionError(QStringLiteral("%1 at position %2 of \"%3\"").arg(what).arg(m_pos + 1).arg(m_text));
}

ExpressionParser::Node ExpressionParser::binary(const QString &op, Node left, Node right)
{
    auto node = std::make_shared<ExpressionNode>();
    node->kind = Kind::Binary;
    node->name = op;
    node->operands = {std::move(left), std::move(right)};
    return node;
}

} // namespace quelt::report
