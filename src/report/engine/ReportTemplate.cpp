/*
 * Implements the template model's colours, lookups and insertions. ReportColor holds either an RGB
 * QColor or a system index, converts both to and from the stored integer, and turns a system index
 * into a colour only when it is painted. Pages own bands and overlay views, and bands own views.
 * The find functions return pointers to the owned objects, taking the first exact name match, and
 * the add functions create an object, append it and return it. Template variables are matched
 * without regard to letter case, and category entries are skipped.
 */
#include "ReportTemplate.h"

#include <algorithm>

namespace quelt::report {

namespace {

// The system colours a template may name, as the usual desktop theme paints them.
QColor systemColour(int index)
{
    // Indexed by the system colour number, so an index picks the entry at that position and the
    // order of the entries decides which colour it gets.
    static const QRgb table[] = {
        0xC8C8C8, // scroll bar
        0x000000, // background
        0x99B4D1, // active caption
        0xBFCDDB, // inactive caption
        0xF0F0F0, // menu
        0xFFFFFF, // window
        0x646464, // window frame
        0x000000, // menu text
        0x000000, // window text
        0x000000, // caption text
        0xB4B4B4, // active border
        0xF4F7FC, // inactive border
        0xABABAB, // application workspace
        0x0078D7, // highlight
        0xFFFFFF, // highlight text
        0xF0F0F0, // button face
        0xA0A0A0, // button shadow
        0x6D6D6D, // grey text
        0x000000, // button text
        0x000000, // inactive caption text
        0xFFFFFF, // button highlight
        0x696969, // 3D dark shadow
        0xE3E3E3, // 3D light
        0x000000, // info text
        0xFFFFE1, // info background
    };
    // Negative indexes, and indexes beyond the table's entries, paint black.
    if (index < 0 || index >= int(std::size(table)))
        return QColor(Qt::black);
    return QColor(table[index]);
}

constexpr qint64 StoredNone = 0x1FFFFFFF;

} // namespace

ReportColor ReportColor::rgb(QColor color)
{
    ReportColor c;
    c.m_color = color;
    return c;
}

ReportColor ReportColor::system(int index)
{
    ReportColor c;
    c.m_system = index;
    return c;
}

ReportColor ReportColor::fromStored(qint64 value)
{
    const quint32 bits = quint32(value);
    // A stored none, and one other value that is set apart here, both read back as a ReportColor
    // with no colour.
    if (bits == StoredNone || bits == 0x20000000)
        return {};
    // With the high bit set, the low byte is the system index, so 0x80000005 and 0xFF000005 both
    // give index 5.
    if (bits & 0x80000000u)
        return system(int(bits & 0xFF));
    // Otherwise red is the low byte, green the next and blue the third, and any higher bits are
    // dropped. For example, 0x563412 gives red 0x12, green 0x34 and blue 0x56.
    return rgb(QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF)));
}

qint64 ReportColor::toStored() const
{
    // Written as 0xFF000000 plus the index and read as a signed 32-bit value, so it comes out
    // negative (index 5 gives -16777211), and fromStored still finds its high bit.
    if (m_system >= 0)
        return qint32(0xFF000000u | quint32(m_system));
    if (!m_color.isValid())
        return StoredNone;
    return qint64(m_color.red()) | (qint64(m_color.green()) << 8) | (qint64(m_color.blue()) << 16);
}

QColor ReportColor::toQColor() const
{
    // A system colour is resolved only here, through the fixed table, and not when the template is
    // read.
    if (m_system >= 0)
        return systemColour(m_system);
    return m_color;
}

ReportView *ReportBand::findView(const QString &viewName) const
{
    for (const auto &view : views) {
        if (view->name == viewName)
            return view.get();
    }
    return nullptr;
}

ReportView *ReportBand::addView(ReportView::Kind kind, const QString &viewName)
{
    auto view = std::make_unique<ReportView>();
    view->kind = kind;
    view->name = viewName;
    views.push_back(std::move(view));
    return views.back().get();
}

ReportBand *ReportPage::findBand(const QString &bandName) const
{
    for (const auto &band : bands) {
        if (band->name == bandName)
            return band.get();
    }
    return nullptr;
}

ReportBand *ReportPage::addBand(BandType type, const QString &bandName)
{
    auto band = std::make_unique<ReportBand>();
    band->type = type;
    band->name = bandName;
    // A new band goes one millimetre below the bottom of the last band in the list. For example,
    // top 10 with height 20 gives 31, which places it last in orderedBands. The first band stays
    // at top 0.
    if (!bands.empty())
        band->top = bands.back()->top + bands.back()->height + 1;
    bands.push_back(std::move(band));
    return bands.back().get();
}

std::vector<ReportBand *> ReportPage::orderedBands() const
{
    std::vector<ReportBand *> ordered;
    for (const auto &band : bands)
        ordered.push_back(band.get());
    // The sort is stable, so bands with the same top keep their list order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ReportBand *a, const ReportBand *b) { return a->top < b->top; });
    return ordered;
}

QSizeF ReportPage::pageSize() const
{
    const double shortSide = qMin(paperSize.width(), paperSize.height());
    const double longSide = qMax(paperSize.width(), paperSize.height());
    // Landscape puts the long side across whichever way paperSize is given, so 210 x 297 becomes
    // 297 x 210.
    return orientation == QPageLayout::Landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

ReportObject *ReportTemplate::findObject(const QString &objectName) const
{
    // Searches page by page: the page's own name, then each band followed by its views, then the
    // page's overlay views. When names repeat, the first match wins.
    for (const auto &page : pages) {
        if (page->name == objectName)
            return page.get();
        for (const auto &band : page->bands) {
            if (band->name == objectName)
                return band.get();
            if (ReportView *view = band->findView(objectName))
                return view;
        }
        for (const auto &view : page->overlay) {
            if (view->name == objectName)
                return view.get();
        }
    }
    return nullptr;
}

ReportBand *ReportTemplate::findBand(const QString &bandName) const
{
    ReportObject *object = findObject(bandName);
    // If the first object with that name is not a band, the result is nullptr even when a band of
    // that name comes later.
    return object && object->objectType() == ObjectType::Band ? static_cast<ReportBand *>(object) : nullptr;
}

ReportPage *ReportTemplate::addPage(const QString &pageName)
{
    auto page = std::make_unique<ReportPage>();
    page->name = pageName;
    pages.push_back(std::move(page));
    return pages.back().get();
}

// Assigning a default-constructed template gives every field its default value, including the name
// and the kept parts.
void ReportTemplate::clear()
{
    *this = ReportTemplate();
}

std::optional<QString> ReportTemplate::variable(const QString &variableName) const
{
    for (const ReportVariable &v : variables) {
        // Category entries are skipped, so a name that matches a category, leading blank included,
        // is never found.
        if (!v.isCategory() && v.name.compare(variableName, Qt::CaseInsensitive) == 0)
            return v.expression;
    }
    return std::nullopt;
}

void ReportTemplate::setVariable(const QString &variableName, const QString &expression)
{
    for (ReportVariable &v : variables) {
        if (!v.isCategory() && v.name.compare(variableName, Qt::CaseInsensitive) == 0) {
            v.expression = expression;
            return;
        }
    }
    // Appended after everything else, so the new variable falls under whichever category the list
    // last opened, and it has no kept attributes.
    variables.append({variableName, expression});
}

QString ReportTemplate::quotedText(const QString &text)
{
    QString doubled = text;
    // For example, it's becomes 'it''s'.
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace quelt::report
