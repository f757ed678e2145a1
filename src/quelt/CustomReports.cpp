/*
 * Runs the Custom Reports commands. A file is chosen through the host, then the user data set and
 * the report language are prepared and the template is read under a cancellable progress object.
 * Next the data sets are bound again and the catalogue texts are set as template variables, and
 * the host previews or designs the report. The host is an interface so the dialogs can be
 * replaced; DialogCustomReportHost is the real one, kept as a single function-local static.
 */
#include "CustomReports.h"

#include "ProgramValues.h"

#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "report/widgets/ReportDesigner.h"
#include "report/widgets/ReportLanguage.h"
#include "report/widgets/ReportPreviewDialog.h"
#include "report/widgets/ReportProgressDialog.h"

#include "widgets/filedialogs/QueltFileDialog.h"

namespace quelt {

namespace {

enum Text {
    ReadingTemplate = 442,
};

// Pairs a template variable's name with the number of the catalogue text that fills it.
struct VariableText
{
    const char *name;
    int text;
};

// The texts that users' templates receive as variables.
const VariableText Variables[] = {
    {"ReportTitle", 322}, {"ModelName", 56}, {"SerialNumber", 55},  {"GroupName", 367},
    {"Of", 377},          {"Copies", 354},   {"Prints", 353},       {"Scans", 378},
    {"Faxes", 379},       {"Printed", 100},  {"DeviceTotal", 352},  {"TotalClicks", 95},
    {"BW", 370},          {"Colour", 236},   {"SingleColour", 308}, {"TwoColour", 309},
};

} // namespace

QString DialogCustomReportHost::chooseFile(QWidget *parent, const QString &filter)
{
    QueltFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name that does not exist is accepted: it opens as an empty report.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    // A typed name without a suffix gets .fr3 added.
    dialog.setDefaultSuffix(QStringLiteral("fr3"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void DialogCustomReportHost::preview(report::Report &report, QWidget *parent)
{
    report::ReportPreviewDialog::showReport(report, parent);
}

void DialogCustomReportHost::design(report::Report &report, const report::DesignerDataSource &data,
                                    const QString &fileName, QWidget *parent)
{
    report::ReportDesigner designer(report, data, parent);
    designer.setFileName(fileName);
    designer.exec();
}

std::unique_ptr<report::ReportProgress> DialogCustomReportHost::loadProgress(QWidget *parent)
{
    return std::make_unique<report::ReportProgressDialog>(parent, tx(ReadingTemplate));
}

DialogCustomReportHost &DialogCustomReportHost::instance()
{
    // The host is created on first use and shared by every CustomReports built with the default
    // host.
    static DialogCustomReportHost host;
    return host;
}

CustomReports::CustomReports(db::TdmADOQuelt &dm, const ProgramValues &values, const Clock &clock,
                             CustomReportHost &host)
    : m_dm(dm)
    , m_values(values)
    , m_host(&host)
    , m_dataSets(dm)
    , m_report(clock)
{
}

QString CustomReports::previewFilter()
{
    return QStringLiteral("Report Template (*.fr3);;Any File (*)");
}

QString CustomReports::designFilter()
{
    return QStringLiteral("Report Design (*.fr3);;Any File (*)");
}

void CustomReports::localiseReport(report::ReportTemplate &reportTemplate)
{
    for (const VariableText &v : Variables)
        reportTemplate.setVariable(QString::fromLatin1(v.name), report::ReportTemplate::quotedText(tx(v.text)));
}

void CustomReports::LocaliseReport()
{
    localiseReport(m_report.reportTemplate());
}

void CustomReports::frenchTexts()
{
    report::ReportLanguage::apply(m_values.language, m_values.appPath);
}

void CustomReports::resetData()
{
    // Clearing before binding keeps data sets from an earlier template from staying beside the
    // newly bound ones.
    m_report.dataSets().clear();
    m_dataSets.bind(m_report.dataSets());
}

QString CustomReports::loadChosenFile(QWidget *parent, const QString &filter)
{
    const QString file = m_host->chooseFile(parent, filter);
    // Cancelling the dialog returns before anything is loaded or changed.
    if (file.isEmpty())
        return {};
    m_dataSets.loadUserDataSet();
    frenchTexts();
    // A name that does not exist leaves the report empty, without a message.
    try {
        const std::unique_ptr<report::ReportProgress> progress = m_host->loadProgress(parent);
        // The progress object lives until the read ends and is destroyed even when the read
        // throws. Exceptions other than a cancel pass on to the caller.
        m_report.loadFromFile(file, progress.get());
    } catch (const report::ReportCancelled &) {
        return {}; // the user stopped it: the report is as it was, and there is nothing to say
    }
    // Only after a completed read are the data sets bound and the variables filled, in that order.
    resetData();
    LocaliseReport();
    return file;
}

void CustomReports::mnuPreviewReportClick(QWidget *parent)
{
    if (!loadChosenFile(parent, previewFilter()).isEmpty())
        m_host->preview(m_report, parent);
}

void CustomReports::mnuLoadExistingReportClick(QWidget *parent)
{
    const QString file = loadChosenFile(parent, designFilter());
    if (!file.isEmpty())
        m_host->design(m_report, m_dataSets, file, parent);
}

void CustomReports::mnuCreateNewReportClick(QWidget *parent)
{
    frenchTexts();
    m_dataSets.loadUserDataSet();
    // A new report gets data sets but no variables, unlike the two commands that open a file.
    m_report.loadFromFile(QString()); // no file: empties the report
    resetData();
    m_host->design(m_report, m_dataSets, QString(), parent);
}

} // namespace quelt
