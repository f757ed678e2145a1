/*
 * Builds what the user is told of a caught exception. A DbError with a refusal gets that refusal's
 * catalogue words first and its own text on the next line. Any other exception, or a refusal of
 * None, keeps only its own text.
 */
#include "DbErrorText.h"

#include "DbError.h"

#include "core/common/ExceptionText.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::db {

QString DbErrorText::inWords(const std::exception &e, const QString &duplicate)
{
    const QString own = exceptionText(e);
    const auto *error = dynamic_cast<const DbError *>(&e);
    if (!error)
        return own;
    QString words;
    switch (error->refusal()) {
    case DbError::Refusal::None:
        return own;
    case DbError::Refusal::DuplicateKey:
        words = duplicate.isEmpty() ? tx(481) : duplicate;
        break;
    case DbError::Refusal::ValueTooLong:
        words = tx(482);
        break;
    case DbError::Refusal::MissingRow:
        words = tx(483);
        break;
    }
    return words + QLatin1Char('\n') + own;
}

QString DbErrorText::deviceExists(const QString &serialNumber)
{
    // The serial number sits between the two catalogue texts, with one space on each side.
    return tx(484) + QLatin1Char(' ') + serialNumber + QLatin1Char(' ') + tx(485);
}

} // namespace quelt::db
