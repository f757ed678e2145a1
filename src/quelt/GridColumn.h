#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace quelt {

// One column of a data grid: the field it shows, the text number of its title, its width in
// pixels (0: the grid's default) and its background colour (invalid: none).
struct GridColumn
{
    QString field;
    int titleText = 0;
    int width = 0;
    QColor background;
};

// The colours the grids use.
namespace GridColours {
inline const QColor Silver{192, 192, 192};
inline const QColor MoneyGreen{192, 220, 192};
inline const QColor SkyBlue{166, 202, 240};
inline const QColor Totals{240, 202, 166};
inline const QColor Meters{240, 251, 255};
} // namespace GridColours

} // namespace quelt
