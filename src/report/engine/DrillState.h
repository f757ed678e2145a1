#pragma once

#include <QSet>
#include <QString>

namespace quelt::report {

// Which drill-down sections the user opened or closed in the preview. A section is known by the
// key the band engine gives its header's hot spot; a toggled section shows the opposite of its
// group's ExpandDrillDown.
class DrillState
{
public:
    bool isOpen(const QString &section, bool expandedByDefault) const
    {
        return m_toggled.contains(section) != expandedByDefault;
    }
    void toggle(const QString &section)
    {
        if (!m_toggled.remove(section))
            m_toggled.insert(section);
    }
    void clear() { m_toggled.clear(); }
    bool isEmpty() const { return m_toggled.isEmpty(); }

private:
    QSet<QString> m_toggled;
};

} // namespace quelt::report
