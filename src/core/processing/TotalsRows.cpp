/*
 * Reads a Qt value as a strict 32-bit integer: readInt32 turns it into a 64-bit value by its type,
 * and fitInt32 checks that value against the 32-bit range.
 */
#include "TotalsRows.h"

#include "CounterRule.h"

#include <climits>
#include <cmath>

namespace quelt {

IntRead TotalsRows::readInt32(const QVariant &value, qint32 &out)
{
    // Null is told apart from a bad value, so the failure text can say which one it was.
    if (value.isNull())
        return IntRead::Null;
    qint64 v = 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        v = value.toLongLong();
        break;
    case QMetaType::ULongLong:
        // A value above LLONG_MAX would wrap negative in toLongLong.
        if (value.toULongLong() > quint64(LLONG_MAX))
            return IntRead::NotInteger;
        v = value.toLongLong();
        break;
    case QMetaType::Double: {
        const double d = value.toDouble();
        // Rejects fractions such as 2.5; the 4e9 bound only keeps the cast defined, so 3e9 passes
        // here and then fails in fitInt32.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 4e9)
            return IntRead::NotInteger;
        v = qint64(d);
        break;
    }
    default: {
        bool ok = false;
        // Text such as " 42 " reads as 42, while "4.0" or "" fails.
        v = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return IntRead::NotInteger;
    }
    }
    return fitInt32(v, out);
}

IntRead TotalsRows::fitInt32(qint64 value, qint32 &out)
{
    // On failure out is left unchanged.
    if (!fitsInt32(value))
        return IntRead::NotInteger;
    out = qint32(value);
    return IntRead::Ok;
}

} // namespace quelt
