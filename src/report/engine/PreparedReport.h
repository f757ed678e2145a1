#pragma once

// Prepared pages: the result of the band engine as a compact display list per page, which the
// renderer paints (preview, printer, PDF, images) and the exports read. Coordinates are millimetres
// from the paper's top-left corner. Nothing here is a bitmap.

#include "ReportTemplate.h"
#include "ReportValue.h"

#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quelt::report {

struct PreparedItem
{
    enum class Kind : quint8 {
        Fill, // a filled rectangle
        Line, // from rect.topLeft() to rect.bottomRight()
        Frame, // the outline of a rectangle
        Text, // text clipped to rect, aligned and wrapped within it; a figure: see below
    };

    Kind kind = Kind::Text;
    bool wordWrap = false;
    // Printed by a data band: one of the rows' values, which the tabular exports line headings up over.
    bool data = false;
    // A number, an amount or a date: drawn on one line and never clipped. When it does not fit its
    // rect it is drawn smaller, down to 6 pt, and below that it runs over the rect away from its
    // alignment edge (FigureFit).
    bool figure = false;
    quint16 alignment = 0; // Qt::Alignment bits
    quint16 font = 0; // index into PreparedReport::fonts (Text)
    QRgb color = 0; // fill, pen or text colour
    float penWidth = 0; // millimetres (Line, Frame)
    QRectF rect;
    QString text;
    // The view that produced the item (exports group texts by it); its band's name for fills of bands.
    QString source;
    // A text that printed exactly one number or date-time and nothing else keeps that value, so
    // the tabular exports can write a number or a date instead of its text.
    std::optional<ReportValue> value;
};

// A drill-down header's area: a click there opens or closes the section.
struct PreparedHotSpot
{
    QRectF rect;
    QString section; // the key DrillState toggles
};

struct PreparedPage
{
    QSizeF size{210, 297}; // as printed (orientation applied)
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QList<PreparedItem> items;
    QList<PreparedHotSpot> hotSpots;

    // The paper for a printer or PDF: the portrait size, the orientation, no margins.
    QPageLayout pageLayout() const;
    // The section of the hot spot under a point (millimetres), or an empty text.
    QString sectionAt(QPointF point) const;
};

struct PreparedReport
{
    QList<PreparedPage> pages;
    QList<ReportFont> fonts; // colours unused: each text item carries its own
    // The first text of the report title band as printed (a document's title in the exports).
    QString title;
    // Expressions that could not be read or evaluated and data sets that were missing, once each.
    QStringList warnings;

    int fontIndex(const ReportFont &font);
};

} // namespace quelt::report
