#pragma once

#include "Expression.h"

#include <QList>
#include <QString>

#include <optional>

namespace quelt::report {

// The text of a text view: plain text with expressions in square brackets ("Page [Page#] of
// [TotalPages#]"). Brackets inside quoted texts or nested brackets of an expression do not end
// it. An expression that cannot be read keeps its error; printing shows the error marker in its place.
class MemoText
{
public:
    struct Segment
    {
        QString text;                      // a plain part, or the expression's source
        std::optional<Expression> expression;
        QString error;                     // the reason the expression could not be read
        bool isExpression = false;
    };

    MemoText() = default;
    // `dataSetNames` as for Expression::parse.
    static MemoText compile(const QString &text, const QStringList &dataSetNames = {});

    const QList<Segment> &segments() const { return m_segments; }
    bool hasExpressions() const;

    // The marker printed in the place of an expression that cannot be read or evaluated.
    static QString errorMarker() { return QStringLiteral("#ERR"); }

private:
    QList<Segment> m_segments;
};

} // namespace quelt::report
