#pragma once

#include <QString>

namespace quelt::tool {

// What the password and serial-number entries accept. The edits drop a typed character that the
// filter refuses; text pasted into an edit is checked as a whole when the dialog closes with OK.
namespace PasswordRules {

constexpr int MinPasswordLength = 5;
constexpr int MaxPasswordLength = 20;
constexpr int MinSerialLength = 6;
constexpr int MaxSerialLength = 16;

// A character the password filter lets through: "0".."9", "A".."Z", "a".."z".
bool isPasswordCharacter(QChar c);
// A character the serial-number filter lets through: the same and "$".
bool isSerialCharacter(QChar c);
// Control codes below 14 (backspace, enter, ...) always pass the key filters.
bool isPassingControlCode(QChar c);

bool hasOnlyPasswordCharacters(const QString &text);

enum class Check {
    Ok,
    TooShortOrDifferent, // texts 176 and 177
    NotAllowed, // a character or a length the entry does not take
};

// The two entries of the password change, as they stand in the edits.
Check checkNewPassword(const QString &newEntry, const QString &confirmEntry);

// Leading and trailing blanks and control characters removed.
QString trimmedSerial(const QString &entry);
// A new serial number after trimming: fewer than 6 characters is TooShortOrDifferent (text 214).
Check checkNewSerial(const QString &trimmed);

} // namespace PasswordRules

} // namespace quelt::tool
