#pragma once

#include <QString>

#include <optional>

namespace quelt::tool {

// The administrator password as it is stored: a salted PBKDF2-SHA256 hash, never the password
// itself. Stored form: "$pbkdf2-sha256$" + iterations + "$" + base64(salt) + "$" + base64(key).
// The marker at the start tells it apart from the older scrambled form, which is at most 40
// printable characters and can never hold a whole hash.
class PasswordHash
{
public:
    static constexpr int DefaultIterations = 200000;
    static const QString &marker();

    // A new hash of the password with a fresh random salt.
    static PasswordHash create(const QString &password, int iterations = DefaultIterations);
    // Reads a stored form; nothing when the text carries the marker but is damaged or out of
    // range, or carries no marker at all.
    static std::optional<PasswordHash> parse(const QString &stored);
    // True when the text claims to be a hash (carries the marker), readable or not.
    static bool hasMarker(const QString &stored);

    QString toString() const;
    // Whether the entry is the password, compared in constant time.
    bool matches(const QString &entry) const;

    int iterations() const { return m_iterations; }

private:
    PasswordHash(int iterations, QByteArray salt, QByteArray key);
    static QByteArray derive(const QString &password, const QByteArray &salt, int iterations);

    int m_iterations;
    QByteArray m_salt;
    QByteArray m_key;
};

} // namespace quelt::tool
