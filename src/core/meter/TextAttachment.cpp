#include "TextAttachment.h"

#include "core/common/LegacyCodePage.h"

namespace quelt::meter {

namespace {

// Upper-cases the letters a to z only, as the keys are matched.
QString upperCaseAscii(const QString &text)
{
    QString up = text;
    for (QChar &c : up) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return up;
}

// The line's text from the given 0-based position on, trimmed of characters at or below the blank.
QString valueFrom(QStringView line, qsizetype position)
{
    if (position >= line.size())
        return {};
    QStringView v = line.mid(position);
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && v[b].unicode() <= ' ')
        ++b;
    while (e > b && v[e - 1].unicode() <= ' ')
        --e;
    return v.mid(b, e - b).toString();
}

// line is the line's own text, upper the same line upper-cased.
void readLine(QStringView line, QStringView upper, DeviceDetails &details)
{
    struct Key
    {
        QLatin1String key;
        QString DeviceDetails::*value;
    };
    static const Key keys[] = {
        {QLatin1String("DEVICE NAME:"), &DeviceDetails::deviceName},
        {QLatin1String("LOCATION:"), &DeviceDetails::location},
        {QLatin1String("SERIAL NUMBER:"), &DeviceDetails::serialNumber},
        {QLatin1String("MACHINE CODE:"), &DeviceDetails::machineCode},
    };
    for (const Key &k : keys) {
        // The value starts one past the key's length, wherever the key stands in the line.
        if (upper.contains(k.key))
            details.*k.value = valueFrom(line, k.key.size());
    }
}

} // namespace

void parseTextAttachment(QByteArrayView bytes, DeviceDetails &details)
{
    const QString text = LegacyCodePage::decodeText(bytes);
    const QString upper = upperCaseAscii(text);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        readLine(QStringView(text).mid(start, end - start), QStringView(upper).mid(start, end - start), details);
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

} // namespace quelt::meter
