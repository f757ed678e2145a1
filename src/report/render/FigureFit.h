#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPaintDevice;

namespace quelt::report {

// Where and how large a figure (a number, an amount, a date) is drawn: whole and on one line. In
// its own font when it fits its rectangle; else smaller, down to MinPointSize; below that at
// MinPointSize, running over the rectangle away from its alignment edge (to the left when
// right-aligned, to both sides when centred, to the right when left-aligned). Drawn into `rect`
// with Qt::TextDontClip, so nothing of it is ever cut.
class FigureFit
{
public:
    static constexpr double MinPointSize = 6;

    struct Result
    {
        QFont font;
        QRectF rect;
        double width = 0; // the text's advance in that font
    };

    // `font` is the item's font as painted (its point size already times `fontScale`, the scale of
    // the template's points on the device); `rect` in device pixels.
    static Result fit(const QFont &font, double fontScale, const QString &text, const QRectF &rect,
                      Qt::Alignment alignment, QPaintDevice *device);
};

} // namespace quelt::report
