/*
 * Collects what a written file lost: add sums the lost characters and remembers each distinct
 * value, naming the first MaxListed, and message turns the totals into the notice.
 */
#include "UnwritableCharacters.h"

#include "ExchangeTexts.h"

#include "core/common/LegacyCodePage.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::exchange {

void UnwritableCharacters::add(const QString &value, qsizetype characters)
{
    if (characters <= 0)
        return;
    m_characters += characters;
    // A repeated value still adds to the character count but is neither listed nor counted again.
    if (m_values.contains(value))
        return;
    m_values.insert(value);
    if (m_listed.size() < MaxListed)
        m_listed << value;
}

QString UnwritableCharacters::message() const
{
    if (isEmpty())
        return {};
    QString text = tx(ExchangeTexts::CharactersNotWritten).arg(m_characters).arg(LegacyCodePage::current().name());
    for (const QString &value : m_listed)
        text += QStringLiteral("\n  ") + value;
    // unlisted counts the distinct values beyond the named ones, so 13 distinct values give 3.
    if (unlisted() > 0)
        text += QLatin1Char('\n') + tx(ExchangeTexts::MoreValues).arg(unlisted());
    return text;
}

} // namespace quelt::exchange
