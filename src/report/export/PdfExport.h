#pragma once

#include "ExportFilter.h"

namespace quelt::report {

// Writes prepared pages as PDF through QPdfWriter, with real text (fonts embedded), each page in
// its own size and orientation.
class PdfExport : public ExportFilter
{
public:
    static constexpr int Resolution = 1200;

    QString id() const override { return QStringLiteral("pdf"); }
    QString name() const override;
    QString pattern() const override { return QStringLiteral("*.pdf"); }
    QString suffix() const override { return QStringLiteral("pdf"); }

    // The document title stored in the file (empty: none).
    void setTitle(const QString &title) { m_title = title; }

protected:
    void writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const override;

private:
    QString m_title;
};

} // namespace quelt::report
