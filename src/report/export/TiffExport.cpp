#include "TiffExport.h"

#include "StripDeflater.h"
#include "TiffOutput.h"

#include "report/engine/ReportTexts.h"
#include "report/render/PageRenderer.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace quelt::report {

namespace {

// A strip holds whole rows up to about this many bytes before compression: few strips, each
// large enough to compress well. Each strip costs the compressor a fresh start and a code table of
// its own; at 2 MB rather than 512 KB, 40 pages at 200 dpi take a twentieth less time.
constexpr qsizetype StripBytes = 2048 * 1024;

// The pages painted one after another into one buffer, kept from page to page (a page of A4 at
// 200 dpi is 11 MB, which the system would otherwise map and clear afresh for each page). Its
// lines are not padded, so a strip of rows is a slice of it, compressed where it lies.
// It is whitened through the image, not by memset: the C library streams a block this large
// past the processor's cache, and painting and compressing would then fetch every line back
// from memory (a tenth slower painting, and the compression with it).
class PageCanvas
{
public:
    QImage paint(const PageRenderer &renderer, const PreparedReport &report, int index, int dotsPerInch, bool smooth)
    {
        const double pixelsPerMm = dotsPerInch / 25.4;
        const QSizeF size = report.pages.at(index).size;
        const qint64 width = std::lround(size.width() * pixelsPerMm);
        const qint64 height = std::lround(size.height() * pixelsPerMm);
        const qint64 bytes = width * 3 * height;
        if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || bytes > std::numeric_limits<int>::max())
            return {};
        if (m_pixels.size() < bytes)
            m_pixels = QByteArray(bytes, Qt::Uninitialized);
        QImage image(reinterpret_cast<uchar *>(m_pixels.data()), int(width), int(height), width * 3,
                     QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Black and white takes no grey edges: they would turn into ragged pixels.
        painter.setRenderHint(QPainter::Antialiasing, smooth);
        painter.setRenderHint(QPainter::TextAntialiasing, smooth);
        renderer.paint(painter, index, pixelsPerMm);
        return image;
    }

private:
    QByteArray m_pixels;
};

// One bit per pixel, 1 for black (the TIFF's "min is white"), rows padded to whole bytes.
QByteArray blackAndWhite(const QImage &grey)
{
    const int rowBytes = (grey.width() + 7) / 8;
    QByteArray bits(qsizetype(rowBytes) * grey.height(), '\0');
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        auto *to = reinterpret_cast<uchar *>(bits.data()) + qsizetype(y) * rowBytes;
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] < 128)
                to[x >> 3] |= uchar(0x80 >> (x & 7));
        }
    }
    return bits;
}

class PageWriter
{
public:
    PageWriter(TIFF *tiff, int dotsPerInch, TiffExport::Colour colour)
        : m_tiff(tiff)
        , m_resolution(dotsPerInch)
        , m_colour(colour)
    {
    }

    // False when libtiff refused the page.
    bool write(const QImage &painted, int index, int pages)
    {
        setPageFields(painted.width(), painted.height(), index, pages);
        if (m_colour == TiffExport::Colour::BlackAndWhite)
            return writeBlackAndWhite(painted.convertToFormat(QImage::Format_Grayscale8));
        if (m_colour == TiffExport::Colour::Greyscale)
            return writeDeflated(painted.convertToFormat(QImage::Format_Grayscale8), 1);
        return writeDeflated(painted, 3);
    }

private:
    void setPageFields(int width, int height, int index, int pages)
    {
        TIFFSetField(m_tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(m_tiff, TIFFTAG_PAGENUMBER, uint16_t(index), uint16_t(pages));
        TIFFSetField(m_tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(m_tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(m_tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(m_tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(m_tiff, TIFFTAG_XRESOLUTION, float(m_resolution));
        TIFFSetField(m_tiff, TIFFTAG_YRESOLUTION, float(m_resolution));
        TIFFSetField(m_tiff, TIFFTAG_SOFTWARE, "Quelt");
    }

    // The strips compressed here and written as they are: libtiff only files them.
    bool writeDeflated(const QImage &image, int samples)
    {
        const qsizetype rowBytes = qsizetype(image.width()) * samples;
        const int rowsPerStrip
            = int(std::clamp<qsizetype>(StripBytes / std::max<qsizetype>(1, rowBytes), 1, image.height()));
        TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip));
        // A strip's rows lie together in an image whose lines are not padded; others are copied.
        const bool packedLines = image.bytesPerLine() == rowBytes;
        QByteArray strip(packedLines ? 0 : rowBytes * rowsPerStrip, Qt::Uninitialized);
        for (int top = 0, index = 0; top < image.height(); top += rowsPerStrip, ++index) {
            const int rows = std::min(rowsPerStrip, image.height() - top);
            const char *rowsAt = reinterpret_cast<const char *>(image.constScanLine(top));
            if (!packedLines) {
                for (int y = 0; y < rows; ++y)
                    std::memcpy(strip.data() + qsizetype(y) * rowBytes, image.constScanLine(top + y), size_t(rowBytes));
                rowsAt = strip.constData();
            }
            const QByteArrayView packed = m_deflater.compress(QByteArrayView(rowsAt, rowBytes * rows));
            if (packed.isEmpty())
                return false;
            if (TIFFWriteRawStrip(m_tiff, uint32_t(index), const_cast<char *>(packed.data()), tmsize_t(packed.size()))
                < 0)
                return false;
        }
        return TIFFWriteDirectory(m_tiff) == 1;
    }

    bool writeBlackAndWhite(const QImage &grey)
    {
        TIFFSetField(m_tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
        TIFFSetField(m_tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(m_tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(m_tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(m_tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(grey.height())); // as fax readers expect
        QByteArray bits = blackAndWhite(grey);
        if (TIFFWriteEncodedStrip(m_tiff, 0, bits.data(), tmsize_t(bits.size())) < 0)
            return false;
        return TIFFWriteDirectory(m_tiff) == 1;
    }

    TIFF *m_tiff;
    int m_resolution;
    TiffExport::Colour m_colour;
    StripDeflater m_deflater;
};

} // namespace

QString TiffExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportTiff);
}

void TiffExport::writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const
{
    CheckedFile file(path);
    if (m_resolution < MinResolution || m_resolution > MaxResolution) {
        file.fail(QStringLiteral("the resolution %1 dpi is outside %2 to %3")
                      .arg(m_resolution)
                      .arg(MinResolution)
                      .arg(MaxResolution));
    }
    TiffOutput output(file.device());
    // The reason of a failure: the file's own (a full disk) where it has one, else ours, with
    // libtiff's account of it.
    auto failed = [&](const QString &what) {
        const QString reason = file.failure().isEmpty() ? what : file.failure();
        file.fail(output.errors().isEmpty() ? reason
                                            : reason + QStringLiteral(" (") + output.errors() + QLatin1Char(')'));
    };
    if (!output.tiff())
        failed(QStringLiteral("the image file cannot be created"));
    const int pages = int(report.pages.size());
    progress.begin(pages);
    PageWriter writer(output.tiff(), m_resolution, m_colour);
    const PageRenderer renderer(report);
    PageCanvas canvas;
    for (int i = 0; i < pages; ++i) {
        const QImage image = canvas.paint(renderer, report, i, m_resolution, m_colour != Colour::BlackAndWhite);
        if (image.isNull())
            file.fail(QStringLiteral("page %1 is too large at %2 dpi").arg(i + 1).arg(m_resolution));
        if (!writer.write(image, i, pages))
            failed(QStringLiteral("page %1 could not be written").arg(i + 1));
        file.check(); // a full disk stops the export at the page that filled it
        progress.step(i + 1);
    }
    if (!output.close())
        failed(QStringLiteral("the image file could not be completed"));
    file.commit();
}

} // namespace quelt::report
