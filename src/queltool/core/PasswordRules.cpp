/*
 * Implements the character and length rules for passwords and serial numbers using ASCII ranges
 * only, so accented letters and other scripts never pass. Both checks test length (and the match
 * of the two entries) before the characters, so a short entry reports TooShortOrDifferent even
 * when it also holds a refused character.
 */
#include "PasswordRules.h"

namespace quelt::tool::PasswordRules {

bool isPasswordCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool isSerialCharacter(QChar c)
{
    return c == QLatin1Char('$') || isPasswordCharacter(c);
}

bool isPassingControlCode(QChar c)
{
    // Code units 0 to 13, among them backspace (8), tab (9) and carriage return (13).
    return c.unicode() < 14;
}

bool hasOnlyPasswordCharacters(const QString &text)
{
    for (QChar c : text)
        if (!isPasswordCharacter(c))
            return false;
    return true;
}

Check checkNewPassword(const QString &newEntry, const QString &confirmEntry)
{
    if (newEntry.size() < MinPasswordLength || confirmEntry.size() < MinPasswordLength || newEntry != confirmEntry)
        return Check::TooShortOrDifferent;
    if (newEntry.size() > MaxPasswordLength || !hasOnlyPasswordCharacters(newEntry))
        return Check::NotAllowed;
    return Check::Ok;
}

QString trimmedSerial(const QString &entry)
{
    // Everything at or below the space code counts, and so does any other Unicode space such as
    // U+00A0.
    auto trimmable = [](QChar c) { return c.unicode() <= 32 || c.isSpace(); };
    qsizetype start = 0;
    qsizetype end = entry.size();
    while (start < end && trimmable(entry[start]))
        ++start;
    while (end > start && trimmable(entry[end - 1]))
        --end;
    return entry.mid(start, end - start);
}

Check checkNewSerial(const QString &trimmed)
{
    if (trimmed.size() < MinSerialLength)
        return Check::TooShortOrDifferent;
    if (trimmed.size() > MaxSerialLength)
        return Check::NotAllowed;
    for (QChar c : trimmed)
        if (!isSerialCharacter(c))
            return Check::NotAllowed;
    return Check::Ok;
}

} // namespace quelt::tool::PasswordRules
