#pragma once

#include "Expression.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quelt::report {

// The text of a text view: plain text with expressions in square brackets ("Page [Page#] of
// [TotalPages#]"). Brackets inside quoted texts or nested brackets of an expression do not end
// it. An expression that cannot be read keeps its error; printing shows the error marker in its place.
//
// Compact, for templates of millions of expressions: the segments are places in the text (which is
// shared with the template, not copied), and every expression of the text lies in one compiled code.
class MemoText
{
public:
    struct Segment
    {
        qint32 start = 0; // a plain part, or the expression's source, in the text (a template's text
        qint32 length = 0; // is far below 2^31 characters: Fr3Limits)
        qint32 root = -1; // the expression's root in the code; -1 when it could not be read
        qint32 error = -1; // the reason it could not be read, in errors()
        bool isExpression = false;
    };

    MemoText() = default;
    // `dataSetNames` as for Expression::parse; `sharedNames` as for ExpressionParser.
    static MemoText compile(const QString &text, const QStringList &dataSetNames = {},
                            QSet<QString> *sharedNames = nullptr);

    const std::vector<Segment> &segments() const { return m_segments; }
    bool hasExpressions() const;

    // The segment's plain text or expression source.
    QStringView text(const Segment &segment) const { return QStringView(m_text).mid(segment.start, segment.length); }
    // The segment's expression; empty for plain text and for an expression that could not be read.
    Expression expression(const Segment &segment) const;
    // Why the segment's expression could not be read; empty when it could.
    QString error(const Segment &segment) const { return segment.error < 0 ? QString() : m_errors.at(segment.error); }

    // The marker printed in the place of an expression that cannot be read or evaluated.
    static QString errorMarker() { return QStringLiteral("#ERR"); }

private:
    QString m_text;
    std::vector<Segment> m_segments;
    std::shared_ptr<ExpressionCode> m_code;
    QStringList m_errors;
};

} // namespace quelt::report
