#pragma once

#include <QString>

#include <exception>

namespace quelt::meter {

// A report (or the text attachment) could not be read, copied or staged; the text says why.
class MeterError : public std::exception
{
public:
    explicit MeterError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A report's reading date is no valid date and time.
class ReadingDateError : public MeterError
{
public:
    using MeterError::MeterError;
};

} // namespace quelt::meter
