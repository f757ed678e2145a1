/*
 * Writes the plain-text log one line at a time. logMessage opens the file, appends and closes on
 * each call, so no handle is kept between entries. timestamp and oneLine shape the parts of a line
 * before it is passed in. Each failure throws std::runtime_error carrying the path and the
 * system's error text.
 */
#include "LogFile.h"

#include <QFile>
#include <QLocale>

#include <stdexcept>

namespace quelt {

LogFile::LogFile(QString path)
    : m_path(std::move(path))
{
}

void LogFile::logMessage(const QString &line)
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(
            QStringLiteral("Cannot open the log file %1: %2").arg(m_path, file.errorString()).toStdString());
    // The line is encoded in the local 8-bit encoding and CR LF is appended, so the line itself
    // must not contain a break, which oneLine ensures.
    const QByteArray bytes = line.toLocal8Bit() + "\r\n";
    const bool written = file.write(bytes) == bytes.size();
    // The error text is taken before close, and the device's error is checked after it, so a
    // failure while the written bytes are flushed on closing is reported too.
    const QString error = file.errorString();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Cannot write the log file %1: %2").arg(m_path, error).toStdString());
}

void LogFile::ensureExists() const
{
    QFile file(m_path);
    // An existing file is left untouched, whatever it holds.
    if (file.exists())
        return;
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot create the log file %1: %2").arg(m_path, file.errorString()).toStdString());
}

QString LogFile::timestamp(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    // The date follows the system locale's short format while the time is always 24-hour with
    // seconds, for example 3/15/24 14:05:09 in US English.
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString LogFile::oneLine(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return result;
}

} // namespace quelt
