/*
 * Implements the stored PBKDF2-SHA256 form. create draws a 16-byte salt from the system generator
 * and derives a 32-byte key. toString joins the marker, the iteration count and the base64 salt
 * and key with "$", and parse reverses it, rejecting any part that is malformed, wrongly sized or
 * outside the iteration bounds. matches derives a key from the entry with the stored salt and
 * count and compares it with the stored one.
 */
#include "PasswordHash.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace quelt::tool {

namespace {

constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Bounds on a stored iteration count: fewer is no protection, more would make the gate hang.
constexpr int MinIterations = 1000;
constexpr int MaxIterations = 5000000;

// ORs the XOR of every byte pair, so the loop covers the whole key whether the first or the last
// byte differs.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::optional<QByteArray> strictBase64(const QString &text, int expectedBytes)
{
    // AbortOnBase64DecodingErrors fails on a stray character instead of skipping it, and the size
    // check refuses any other length, such as a 15-byte salt.
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result || result.decoded.size() != expectedBytes)
        return std::nullopt;
    return result.decoded;
}

} // namespace

const QString &PasswordHash::marker()
{
    static const QString m = QStringLiteral("$pbkdf2-sha256$");
    return m;
}

PasswordHash::PasswordHash(int iterations, QByteArray salt, QByteArray key)
    : m_iterations(iterations)
    , m_salt(std::move(salt))
    , m_key(std::move(key))
{
}

QByteArray PasswordHash::derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KeyBytes);
}

PasswordHash PasswordHash::create(const QString &password, int iterations)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return PasswordHash(iterations, salt, derive(password, salt, iterations));
}

bool PasswordHash::hasMarker(const QString &stored)
{
    return stored.startsWith(marker());
}

std::optional<PasswordHash> PasswordHash::parse(const QString &stored)
{
    if (!hasMarker(stored))
        return std::nullopt;
    // "200000$salt$key" after the marker splits into three parts; an extra or missing "$" fails
    // the count.
    const QStringList parts = stored.mid(marker().size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < MinIterations || iterations > MaxIterations)
        return std::nullopt;
    const auto salt = strictBase64(parts[1], SaltBytes);
    const auto key = strictBase64(parts[2], KeyBytes);
    if (!salt || !key)
        return std::nullopt;
    return PasswordHash(iterations, *salt, *key);
}

QString PasswordHash::toString() const
{
    return marker() + QString::number(m_iterations) + QLatin1Char('$') + QString::fromLatin1(m_salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(m_key.toBase64());
}

bool PasswordHash::matches(const QString &entry) const
{
    return sameBytes(derive(entry, m_salt, m_iterations), m_key);
}

} // namespace quelt::tool
