#pragma once

#include <QIcon>
#include <QPixmap>

namespace quelt {

// The program's pictures, drawn rather than stored: the logo of the department bar and the About
// box, the About box's picture and the window icon.
class QueltPictures
{
public:
    // The word mark with three page-count bars, 220 by 30 pixels unless asked otherwise.
    static QPixmap logo(QSize size = QSize(220, 30));
    // A stack of printed pages with a rising bar chart, 328 by 240 pixels.
    static QPixmap aboutPicture(QSize size = QSize(328, 240));
    static QIcon windowIcon();
};

} // namespace quelt
