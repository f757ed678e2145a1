#pragma once

#include "core/common/NaiveDateTime.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace quelt {

// Date-times read once per distinct text (the rows of one report share their date) and named by
// a number; -1 is "no date".
class DatePool
{
public:
    int id(const QVariant &value)
    {
        if (value.isNull())
            return -1;
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            if (m_lastId != NoLast && text == m_lastText)
                return m_lastId;
            m_lastText = text;
            m_lastId = add(readDateTime(value));
            return m_lastId;
        }
        return add(readDateTime(value));
    }
    const QDateTime &dateTime(int id) const { return m_dates[size_t(id)]; }
    qint64 msecs(int id) const { return m_msecs[size_t(id)]; }
    // Whether the first date is strictly later than the second (-1: no date is later than none).
    bool later(int a, int b) const { return a >= 0 && (b < 0 || m_msecs[size_t(a)] > m_msecs[size_t(b)]); }

private:
    static constexpr int NoLast = -2;
    int add(const QDateTime &date)
    {
        if (!date.isValid())
            return -1;
        const qint64 ms = date.toMSecsSinceEpoch();
        if (const auto it = m_byMsecs.constFind(ms); it != m_byMsecs.cend())
            return *it;
        m_dates.push_back(date);
        m_msecs.push_back(ms);
        return *m_byMsecs.insert(ms, int(m_dates.size()) - 1);
    }

    std::vector<QDateTime> m_dates;
    std::vector<qint64> m_msecs;
    QHash<qint64, int> m_byMsecs;
    QString m_lastText;
    int m_lastId = NoLast;
};

} // namespace quelt
