/*
 * Keeps the single list of export filters, built on first use and kept for the program's life, in
 * menu order. write is the entry point every filter is called through; it supplies a progress
 * object when the caller gives none.
 */
#include "ExportFilter.h"

#include "PdfExport.h"

#include "CsvExport.h"
#include "HtmlExport.h"
#include "OdfExport.h"
#include "RtfExport.h"
#include "TiffExport.h"
#include "XlsxExport.h"
#include "XmlSpreadsheetExport.h"

#include <vector>

namespace quelt::report {

namespace {

const std::vector<std::unique_ptr<ExportFilter>> &registry()
{
    // A function-local static, built once even when first reached from several threads.
    static const std::vector<std::unique_ptr<ExportFilter>> filters = [] {
        std::vector<std::unique_ptr<ExportFilter>> list;
        list.push_back(std::make_unique<PdfExport>());
        list.push_back(std::make_unique<HtmlExport>());
        list.push_back(std::make_unique<XlsxExport>());
        list.push_back(std::make_unique<XmlSpreadsheetExport>());
        list.push_back(std::make_unique<RtfExport>());
        list.push_back(std::make_unique<TiffExport>());
        list.push_back(std::make_unique<CsvExport>());
        // Both OpenDocument filters are one class told apart by document kind, which also gives
        // their ids "ods" and "odt".
        list.push_back(std::make_unique<OdfExport>(OdfTables::Document::Spreadsheet));
        list.push_back(std::make_unique<OdfExport>(OdfTables::Document::Text));
        return list;
    }();
    return filters;
}

} // namespace

void ExportFilter::write(const PreparedReport &report, const QString &path, ExportProgress *progress) const
{
    // A null `progress` is replaced by a local one so writeFile always has an object to report to.
    ExportProgress none;
    writeFile(report, path, progress ? *progress : none);
}

QList<const ExportFilter *> ExportFilters::all()
{
    QList<const ExportFilter *> list;
    for (const auto &filter : registry())
        list.append(filter.get());
    return list;
}

const ExportFilter *ExportFilters::find(const QString &id)
{
    for (const auto &filter : registry()) {
        // The first filter with a matching id wins; nullptr when none matches.
        if (filter->id() == id)
            return filter.get();
    }
    return nullptr;
}

} // namespace quelt::report
