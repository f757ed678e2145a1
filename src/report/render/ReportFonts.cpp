#include "ReportFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quelt::report {

void ReportFonts::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    bool tahoma = false;
    for (const char *file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = QStringLiteral("/usr/share/wine/fonts/") + QLatin1String(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            tahoma = true;
    }
    if (!tahoma)
        QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
}

QFont ReportFonts::font(const ReportFont &font, double scale)
{
    QFont f(font.family);
    f.setPointSizeF(qMax(0.5, font.pointSize * scale));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

} // namespace quelt::report
