#pragma once

#include "report/render/ExportFilter.h"

namespace quelt::report {

// Every page painted at a resolution and written as one multi-page TIFF with libtiff: 24-bit
// colour, Deflate compression, each page its own directory with its page number.
class TiffExport : public ExportFilter
{
public:
    static constexpr int DefaultResolution = 200; // dots per inch

    QString id() const override { return QStringLiteral("tiff"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.tif *.tiff"); }
    QString suffix() const override { return QStringLiteral("tif"); }
    void write(const PreparedReport &report, const QString &path) const override;

    void setResolution(int dotsPerInch) { m_resolution = dotsPerInch; }
    int resolution() const { return m_resolution; }

private:
    int m_resolution = DefaultResolution;
};

} // namespace quelt::report
