/*
 * Splits a text into plain parts and bracketed expressions, and compiles every expression into one
 * code object that all its segments share. closingBracket finds where each expression ends by
 * counting bracket depth outside quotes, and compile records each part as an offset and length in
 * the text. An expression that cannot be read still gets a segment, with no root and the index of
 * its error.
 */
#include "MemoText.h"

#include "ExpressionParser.h"

namespace quelt::report {

namespace {

// The index of the "]" that closes the expression opening at `open`, or -1.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    // The depth counts the opening "[" at `open` too, so for "[a[1]]" it runs 1, 2, 1, 0 and the
    // result is 5.
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside a quote only the same quote character ends it, so brackets and the other kind of
        // quote are skipped.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']') && --depth == 0)
            return i;
    }
    // Returned for an expression with no closing bracket, including one whose quote never closes.
    return -1;
}

} // namespace

MemoText MemoText::compile(const QString &text, const QStringList &dataSetNames, QSet<QString> *sharedNames)
{
    MemoText memo;
    memo.m_text = text;
    memo.m_code = std::make_shared<ExpressionCode>();
    auto plain = [&](qsizetype start, qsizetype end) {
        if (end > start)
            memo.m_segments.push_back({qint32(start), qint32(end - start), -1, -1, false});
    };
    auto unreadable = [&](Segment segment, const QString &error) {
        segment.error = qint32(memo.m_errors.size());
        memo.m_errors.append(error);
        memo.m_segments.push_back(segment);
    };
    ExpressionParser parser(dataSetNames, sharedNames);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        if (open < 0)
            break;
        plain(pos, open);
        const qsizetype close = closingBracket(text, open);
        if (close < 0) {
            // The source runs from after "[" to the end of the text, and nothing after it is
            // scanned.
            unreadable({qint32(open + 1), qint32(text.size() - open - 1), -1, -1, true},
                       QStringLiteral("\"]\" missing"));
            pos = text.size();
            break;
        }
        // For "Page [Page#]", open is 5 and close is 11, so start is 6 and length is 5 ("Page#").
        Segment segment{qint32(open + 1), qint32(close - open - 1), -1, -1, true};
        try {
            // The parser appends the expression's nodes to the shared code, and root is their
            // index there.
            segment.root = qint32(parser.parse(memo.text(segment), *memo.m_code));
            memo.m_segments.push_back(segment);
        } catch (const ExpressionError &e) {
            // The segment keeps root -1, and scanning resumes after its "]".
            unreadable(segment, e.message());
        }
        pos = close + 1;
    }
    plain(pos, text.size());
    // The spare capacity is released because a template may hold many of these.
    memo.m_segments.shrink_to_fit();
    memo.m_code->nodes.shrink_to_fit();
    memo.m_code->literals.shrink_to_fit();
    memo.m_code->names.shrink_to_fit();
    return memo;
}

bool MemoText::hasExpressions() const
{
    for (const Segment &s : m_segments) {
        if (s.isExpression)
            return true;
    }
    return false;
}

Expression MemoText::expression(const Segment &segment) const
{
    if (segment.root < 0)
        return {};
    return Expression(m_code, quint32(segment.root));
}

} // namespace quelt::report
