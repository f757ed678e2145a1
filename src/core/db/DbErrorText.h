#pragma once

#include <QString>

#include <exception>

namespace quelt::db {

// A failure as the user is told of it: a refusal that the engines' error codes name (DbError)
// in words first, the driver's own text on the second line; anything else with its own text.
//
//   messages.error(DbErrorText::inWords(e));
//   messages.error(DbErrorText::inWords(e, DbErrorText::deviceExists(serial)));
namespace DbErrorText {

// `duplicate` says what already exists; empty: the general words (text 481).
QString inWords(const std::exception &e, const QString &duplicate = {});
// "A device with serial number S1 already exists in this department." (texts 484 and 485)
QString deviceExists(const QString &serialNumber);

} // namespace DbErrorText

} // namespace quelt::db
