#pragma once

#include "ExportFilter.h"

namespace quelt::report {

// Every page painted at a resolution and written as one multi-page TIFF with libtiff, a page at a
// time (memory holds one page's image): each page its own directory with its page number. Colour
// and greyscale pages are Deflate-compressed in strips of many rows; black-and-white pages are
// CCITT Group 4, as fax machines and archives take them.
class TiffExport : public ExportFilter
{
public:
    enum class Colour {
        Colour,
        Greyscale,
        BlackAndWhite
    };
    // What the user chooses before a TIFF is written.
    struct Options
    {
        int resolution = 200; // dots per inch
        Colour colour = Colour::Colour;
    };
    static constexpr int DefaultResolution = 200; // dots per inch
    static constexpr int MinResolution = 10;
    static constexpr int MaxResolution = 2400;

    QString id() const override { return QStringLiteral("tiff"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.tif *.tiff"); }
    QString suffix() const override { return QStringLiteral("tif"); }

    void setResolution(int dotsPerInch) { m_resolution = dotsPerInch; }
    int resolution() const { return m_resolution; }
    void setColour(Colour colour) { m_colour = colour; }
    void setOptions(const Options &options)
    {
        m_resolution = options.resolution;
        m_colour = options.colour;
    }
    Colour colour() const { return m_colour; }

protected:
    void writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const override;

private:
    int m_resolution = DefaultResolution;
    Colour m_colour = Colour::Colour;
};

} // namespace quelt::report
