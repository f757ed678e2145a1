#pragma once

#include <QIcon>
#include <QPixmap>

namespace quelt::tool {

// The tool's own icon and the About box's picture, drawn rather than stored as files.
QIcon toolIcon();
QPixmap aboutPicture(const QSize &size);

} // namespace quelt::tool
