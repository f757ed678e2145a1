#pragma once

#include "ReportValue.h"

#include <QString>

namespace quelt::report {

// How a text view prints the values of its expressions (the template's DisplayFormat).
//   Numeric: a printf-like format: "%2.2m" currency, "%2.2n" number with thousands separators,
//            "%2.2f" fixed, "%d" whole number, "%g" general; or a picture such as "#,##0.00".
//   DateTime: a picture such as "dd mmm yyyy" or "hh:nn"; a null or zero date prints nothing; "mmm"
//            is the locale's stand-alone short month without a dot, three letters in English.
// Every format uses the default locale (QLocale()), except that a numeric one prints the decimal
// separator given (the template's DecimalSeparator) when there is one; amounts round halves away
// from zero. A precision (printf or picture) is at most MaxPrecision places: the format is outside
// input. A printf width is read and ignored: no format here pads.
struct DisplayFormat
{
    enum class Kind {
        Text,
        Numeric,
        DateTime,
        Boolean
    };
    Kind kind = Kind::Text;
    QString formatString;
    QString decimalSeparator = {}; // empty: the locale's

    static constexpr int MaxPrecision = 30;

    bool isEmpty() const { return kind == Kind::Text || formatString.isEmpty(); }
    bool operator==(const DisplayFormat &) const = default;

    QString format(const ReportValue &value) const;

    // The functions of the expression language.
    static QString formatFloat(const QString &picture, const ReportValue &value);
    static QString formatDateTime(const QString &picture, const ReportValue &value);
    static QString formatPrintf(const QString &format, const ReportValue &value);
    // The text of a numeric format with the template's decimal separator.
    QString withDecimalSeparator(QString text) const;
    // The zero date of the data the templates come from (1899-12-30); it prints as nothing.
    static bool isZeroDate(const QDateTime &value);
};

} // namespace quelt::report
