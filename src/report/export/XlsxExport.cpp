/*
 * Writes the grid as an .xlsx package: four fixed XML parts name the workbook, its one sheet and
 * its style sheet, and the worksheet and styles come from an XlsxSheet. ZipPackage compresses its
 * parts in the order they were added, calling each stream's producer until it returns false. So
 * the worksheet is fully written, and every cell format it used is known, before the styles
 * producer asks for the style sheet. Each part's name here must match the part names in
 * ContentTypes and the targets in the relationship parts.
 */
#include "XlsxExport.h"

#include "XlsxSheet.h"
#include "ZipPackage.h"

#include "report/engine/ReportTexts.h"

namespace quelt::report {

namespace {

// Declares the type of every part added in writeGrid. The part names must match the names given to
// the zip, or a reader cannot find the part.
const char *const ContentTypes
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "</Types>\n";

const char *const PackageRelationships
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
      "Target=\"xl/workbook.xml\"/></Relationships>\n";

// The sheet's r:id "rId1" is resolved through WorkbookRelationships, whose rId1 targets the
// worksheet.
const char *const Workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<sheets><sheet name=\"Report\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>\n";

const char *const WorkbookRelationships
    = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/></Relationships>\n";

} // namespace

QString XlsxExport::name() const
{
    return ReportTexts::text(ReportTexts::ExportXlsx);
}

void XlsxExport::writeGrid(const PreparedReport &report, const ReportGrid &grid, CheckedFile &file,
                           ExportProgress &progress) const
{
    // The sheet keeps references to the report, grid and file, so it must outlive zip.write, which
    // runs its producers.
    XlsxSheet sheet(report, grid, file);
    ZipPackage zip;
    zip.addDeflated("[Content_Types].xml", ContentTypes);
    zip.addDeflated("_rels/.rels", PackageRelationships);
    zip.addDeflated("xl/workbook.xml", Workbook);
    zip.addDeflated("xl/_rels/workbook.xml.rels", WorkbookRelationships);
    zip.addStream("xl/worksheets/sheet1.xml", [&sheet, &progress](MarkupBuffer &out) {
        // Reports the pages finished before each slice of the sheet is produced, so progress moves
        // once per slice, not once per page.
        progress.step(sheet.pagesDone());
        return sheet.next(out);
    });
    // Asked for once the sheet was written, which names the formats.
    zip.addStream("xl/styles.xml", [&sheet](MarkupBuffer &out) {
        out << sheet.styles();
        // The whole style sheet fits in one call, so this stream ends after its first piece.
        return false;
    });
    zip.write(file);
}

} // namespace quelt::report
