#include "MemoText.h"

namespace quelt::report {

namespace {

// The index of the "]" that closes the expression opening at `open`, or -1.
qsizetype closingBracket(const QString &text, qsizetype open)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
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
    return -1;
}

} // namespace

MemoText MemoText::compile(const QString &text, const QStringList &dataSetNames)
{
    MemoText memo;
    qsizetype pos = 0;
    QString plain;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), pos);
        const qsizetype close = open < 0 ? -1 : closingBracket(text, open);
        if (open < 0) {
            plain += text.mid(pos);
            break;
        }
        if (close < 0) {
            plain += text.mid(pos, open - pos);
            if (!plain.isEmpty())
                memo.m_segments.append({plain, std::nullopt, {}, false});
            plain.clear();
            memo.m_segments.append({text.mid(open + 1), std::nullopt, QStringLiteral("\"]\" missing"), true});
            break;
        }
        plain += text.mid(pos, open - pos);
        if (!plain.isEmpty()) {
            memo.m_segments.append({plain, std::nullopt, {}, false});
            plain.clear();
        }
        Segment segment;
        segment.isExpression = true;
        segment.text = text.mid(open + 1, close - open - 1);
        try {
            segment.expression = Expression::parse(segment.text, dataSetNames);
        } catch (const ExpressionError &e) {
            segment.error = e.message();
        }
        memo.m_segments.append(segment);
        pos = close + 1;
    }
    if (!plain.isEmpty())
        memo.m_segments.append({plain, std::nullopt, {}, false});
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

} // namespace quelt::report
