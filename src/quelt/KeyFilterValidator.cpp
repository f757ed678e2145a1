/*
 * Filters the text of an edit one character at a time, keeping the cursor on the same kept
 * characters. It then judges what is left by the column type: text is always accepted, integers
 * must parse, and money must pass Money::parse. A partial number is allowed as Intermediate while
 * the user is still typing.
 */
#include "KeyFilterValidator.h"

#include "core/common/Money.h"

namespace quelt {

namespace {

bool isSign(QChar c)
{
    return c == QLatin1Char('+') || c == QLatin1Char('-');
}

// Text on the way to a number: a sign alone, or a number still without its decimals.
bool isNumberStart(const QString &text)
{
    if (text.size() == 1 && (isSign(text[0]) || text[0] == QLatin1Char('.') || text[0] == QLatin1Char(',')))
        return true;
    return text.size() == 2 && isSign(text[0]) && (text[1] == QLatin1Char('.') || text[1] == QLatin1Char(','));
}

} // namespace

KeyFilterValidator::KeyFilterValidator(Filter filter, Type type, QObject *parent)
    : QValidator(parent)
    , m_filter(filter)
    , m_type(type)
{
}

bool KeyFilterValidator::passes(Filter filter, QChar c)
{
    const ushort code = c.unicode();
    // Above 126 nothing passes, so non-ASCII letters are dropped under both filters.
    return code >= (filter == Filter::Name ? 32 : 33) && code <= 126;
}

QValidator::State KeyFilterValidator::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int keptBeforeCursor = 0;
    // The cursor moves back by one for each character dropped before it. For example, "a", Tab,
    // "b" with the cursor at 3 becomes "ab" with the cursor at 2.
    for (int i = 0; i < input.size(); ++i) {
        if (!passes(m_filter, input[i]))
            continue;
        kept.append(input[i]);
        if (i < pos)
            ++keptBeforeCursor;
    }
    input = kept;
    pos = keptBeforeCursor;
    return typeState(input);
}

QValidator::State KeyFilterValidator::typeState(const QString &text) const
{
    if (text.isEmpty() || m_type == Type::Text)
        return Acceptable;
    if (m_type == Type::Integer) {
        // A sign on its own can still become an integer, so it is Intermediate; "12x" fails toInt
        // and is Invalid.
        if (text.size() == 1 && isSign(text[0]))
            return Intermediate;
        bool ok = false;
        text.toInt(&ok, 10);
        return ok ? Acceptable : Invalid;
    }
    // A sign, a decimal point or comma, or a sign followed by one of those, is kept as
    // Intermediate before Money::parse has to accept it.
    if (isNumberStart(text))
        return Intermediate;
    return Money::parse(text) ? Acceptable : Invalid;
}

} // namespace quelt
