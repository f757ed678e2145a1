#pragma once

// The template file: the report platform's .fr3 XML, in the subset the template model holds.
//
// Read: TfrxReport (ScriptText.Text kept as text, never run), Datasets, Variables, TfrxReportPage
// (paper, orientation, margins, font), the bands TfrxReportTitle, TfrxPageHeader, TfrxGroupHeader,
// TfrxMasterData, TfrxGroupFooter, TfrxReportSummary, TfrxPageFooter, TfrxHeader and TfrxFooter (a master
// band's data header and footer), the views on the page outside any band, and the views TfrxMemoView
// (TfrxSysMemoView read as one), TfrxLineView and TfrxShapeView (rectangles). Positions are pixels at
// 96 per inch, paper and margins millimetres. Sections held together across pages: ReprintOnNewPage
// and KeepTogether of group headers, KeepFooter of data bands (the platform keeps the footers with
// the data there; its group footers carry no such attribute). Other elements and attributes that
// would change the output are not printed and named in one warning; the designer's own bookkeeping
// (guides, version, options, charsets) is passed over silently. Both are kept in the model as they
// stood and written back on save (Fr3Writer): a bar code on a band becomes a view of kind Kept, the
// rest is held by the object it stood in. Reading is bounded: at most MaxFileSize bytes, no DTD.

#include "ReportProgress.h"
#include "ReportTemplate.h"
#include "core/common/QueltError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace quelt::report {

class TemplateFileError : public QueltError
{
public:
    explicit TemplateFileError(const QString &message);
};

class Fr3File
{
public:
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    struct Loaded
    {
        ReportTemplate report;
        // What is not printed, one entry per element or attribute name ("TfrxPictureView",
        // "TfrxMemoView.Rotation"), in the order first met.
        QStringList skipped;
        // One warning naming every skipped entry, or an empty text.
        QString warning() const;
    };

    // Throw TemplateFileError for a file that is missing, too large, not XML, not a report, or
    // holds a DTD. `progress` follows the reading (by the characters read) and may cancel it
    // (ReportCancelled).
    static Loaded load(const QString &path, ReportProgress *progress = nullptr);
    static Loaded read(const QByteArray &xml, ReportProgress *progress = nullptr);

    static QByteArray write(const ReportTemplate &report);
    // Throws TemplateFileError when the file cannot be written.
    static void save(const ReportTemplate &report, const QString &path);
};

} // namespace quelt::report
