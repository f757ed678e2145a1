#include "ReportFonts.h"

#include <QFile>
#include <QFontDatabase>

namespace quelt::report {

namespace {

// Wine's Tahoma Bold is barely bolder than its regular face; bold Tahoma is drawn in this face,
// Tahoma's nearest free relative in width (fonts-dejavu-extra), when it is installed.
const QString BoldTahomaFace = QStringLiteral("DejaVu Sans Condensed");
bool boldTahomaInstalled = false;

} // namespace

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
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    boldTahomaInstalled = QFontDatabase::hasFamily(BoldTahomaFace);
}

QFont ReportFonts::font(const ReportFont &font, double scale)
{
    const bool boldTahoma
        = font.bold && boldTahomaInstalled && font.family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0;
    QFont f(boldTahoma ? BoldTahomaFace : font.family);
    f.setPointSizeF(qMax(0.5, font.pointSize * scale));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    return f;
}

} // namespace quelt::report
