#include "TiffExport.h"

#include "ExportFile.h"

#include "report/engine/ReportTexts.h"
#include "report/render/PageRenderer.h"

#include <QImage>
#include <QPainter>

#include <tiffio.h>

#include <cmath>
#include <memory>

namespace quelt::report {

namespace {

struct TiffCloser
{
    void operator()(TIFF *tiff) const { TIFFClose(tiff); }
};

QImage paintPage(const PreparedReport &report, int index, int dotsPerInch)
{
    const double pixelsPerMm = dotsPerInch / 25.4;
    const QSizeF size = report.pages.at(index).size;
    QImage image(int(std::lround(size.width() * pixelsPerMm)), int(std::lround(size.height() * pixelsPerMm)), QImage::Format_RGB888);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    const int dotsPerMetre = int(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PageRenderer(report).paint(painter, index, pixelsPerMm);
    return image;
}

} // namespace

QString TiffExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportTiff);
}

void TiffExport::write(const PreparedReport &report, const QString &path) const
{
    ExportFile file(path);
    if (m_resolution < 10 || m_resolution > 2400)
        file.fail(QStringLiteral("the resolution %1 dpi is outside 10 to 2400").arg(m_resolution));
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(file.temporaryPath()).constData(), "w"));
    if (!tiff)
        file.fail(QStringLiteral("the image file cannot be created"));
    const int pages = int(report.pages.size());
    for (int i = 0; i < pages; ++i) {
        const QImage image = paintPage(report, i, m_resolution);
        if (image.isNull())
            file.fail(QStringLiteral("page %1 is too large at %2 dpi").arg(i + 1).arg(m_resolution));
        TIFF *t = tiff.get();
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(i), uint16_t(pages));
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(m_resolution));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(m_resolution));
        TIFFSetField(t, TIFFTAG_SOFTWARE, "Quelt");
        for (int y = 0; y < image.height(); ++y) {
            // libtiff takes a non-const pointer but only reads the line.
            if (TIFFWriteScanline(t, const_cast<uchar *>(image.constScanLine(y)), uint32_t(y), 0) < 0)
                file.fail(QStringLiteral("page %1 could not be written").arg(i + 1));
        }
        if (!TIFFWriteDirectory(t))
            file.fail(QStringLiteral("page %1 could not be written").arg(i + 1));
    }
    // Closing writes what is still buffered; a failure there is a failed export too.
    TIFF *t = tiff.release();
    if (TIFFFlush(t) != 1) {
        TIFFClose(t);
        file.fail(QStringLiteral("the image file could not be completed"));
    }
    TIFFClose(t);
    file.commit();
}

} // namespace quelt::report
