#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <vector>

namespace quelt {

// Texts that many rows share (serial numbers, account codes, device details), kept once and
// named by a number. Number 0 is the null text; an empty text has a number of its own.
class TextPool
{
public:
    TextPool() { m_texts.emplace_back(); }

    int id(const QString &text)
    {
        if (text.isNull())
            return 0;
        const auto it = m_ids.constFind(text);
        if (it != m_ids.cend())
            return *it;
        m_texts.push_back(text);
        m_ranks.clear();
        return *m_ids.insert(text, int(m_texts.size()) - 1);
    }
    // The number of a text already kept; -1 when it is not.
    int find(const QString &text) const
    {
        if (text.isNull())
            return 0;
        return m_ids.value(text, -1);
    }
    const QString &text(int id) const { return m_texts[size_t(id)]; }
    int size() const { return int(m_texts.size()); }

    // Place of each text in the order of QString::compare (null and empty first), for sorting
    // rows by number instead of by text.
    const std::vector<int> &ranks()
    {
        if (m_ranks.size() != m_texts.size()) {
            std::vector<int> order(m_texts.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            std::sort(order.begin(), order.end(),
                      [this](int a, int b) { return QString::compare(m_texts[size_t(a)], m_texts[size_t(b)]) < 0; });
            m_ranks.assign(m_texts.size(), 0);
            for (size_t i = 0; i < order.size(); ++i)
                m_ranks[size_t(order[i])] = int(i);
        }
        return m_ranks;
    }

private:
    std::vector<QString> m_texts;
    QHash<QString, int> m_ids;
    std::vector<int> m_ranks;
};

} // namespace quelt
