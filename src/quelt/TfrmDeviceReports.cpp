/*
 * Builds the device-report dialog and, on Preview, runs the device-totals query and shows its rows
 * through the report loaded from the built-in template. The constructor loads the template, builds
 * the scope and order radio groups with the buttons, then sets every caption from the text
 * catalogue. A preview runs localiseReport, takes the query parameters from allDepartments() and
 * ordering(), then opens the query, links its rows, shows the report and unlinks them. The query
 * closer spans the whole step, so the query is closed however the step ends.
 */
#include "TfrmDeviceReports.h"

#include "ProgramValues.h"
#include "QueltServices.h"
#include "ReportDialogControls.h"
#include "ReportRows.h"
#include "core/common/MessageSink.h"
#include "core/db/ReportQuery.h"
#include "core/db/TdmADOQuelt.h"
#include "core/reports/ReportVariableTexts.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "report/widgets/ReportLanguage.h"
#include "widgets/GuardedCommand.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelt {

using reports::DeviceReportOrdering;

namespace {

// Catalogue number of the message shown when the query returns no rows.
constexpr int NoDataForReport = 134;

} // namespace

TfrmDeviceReports::TfrmDeviceReports(db::TdmADOQuelt &dm, const QueltServices &services, QWidget *parent)
    : QDialog(parent)
    , frxReport1(*services.clock)
    , m_dm(dm)
    , m_services(services)
{
    setObjectName(QStringLiteral("frmDeviceReports"));
    // Loaded once here; each later preview reuses this report and only resets its text variables
    // and its data link.
    frxReport1.loadFromFile(QStringLiteral(":/reports/frxDeviceTotals.fr3"));
    buildControls();
    // Captions are set after buildControls because FormCreate writes into the widgets it creates;
    // called earlier, it would dereference null pointers.
    FormCreate();
}

void TfrmDeviceReports::buildControls()
{
    gbReportStyle = new QGroupBox(this);
    gbReportStyle->setObjectName(QStringLiteral("gbReportStyle"));
    new QVBoxLayout(gbReportStyle);
    rbCurrentDepartment = ReportDialogControls::radio(QStringLiteral("rbCurrentDepartment"), gbReportStyle);
    rbAllDepartments = ReportDialogControls::radio(QStringLiteral("rbAllDepartments"), gbReportStyle);
    // Current department is the default scope; allDepartments() reads only rbAllDepartments.
    rbCurrentDepartment->setChecked(true);

    gbOrdering = new QGroupBox(this);
    gbOrdering->setObjectName(QStringLiteral("gbOrdering"));
    new QVBoxLayout(gbOrdering);
    rbModelName = ReportDialogControls::radio(QStringLiteral("rbModelName"), gbOrdering);
    rbSerialNumber = ReportDialogControls::radio(QStringLiteral("rbSerialNumber"), gbOrdering);
    rbTotalCopies = ReportDialogControls::radio(QStringLiteral("rbTotalCopies"), gbOrdering);
    rbTotalPrints = ReportDialogControls::radio(QStringLiteral("rbTotalPrints"), gbOrdering);
    rbTotalScans = ReportDialogControls::radio(QStringLiteral("rbTotalScans"), gbOrdering);
    rbTotalFaxes = ReportDialogControls::radio(QStringLiteral("rbTotalFaxes"), gbOrdering);
    // ModelName is the default order and also ordering()'s result when none of the other five
    // buttons is checked.
    rbModelName->setChecked(true);

    QBoxLayout *buttons = ReportDialogControls::previewAndClose(this, btnPreview, btnClose);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(gbReportStyle, 0, Qt::AlignTop);
    boxes->addWidget(gbOrdering);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(buttons);

    // A failure shows its own message; the dialog stays open.
    GuardedCommand::onClicked(btnPreview, this, &TfrmDeviceReports::btnPreviewClick);
}

void TfrmDeviceReports::FormCreate()
{
    setWindowTitle(tx(68));
    btnPreview->setText(tx(79));
    btnClose->setText(tx(37));
    gbReportStyle->setTitle(tx(69));
    rbCurrentDepartment->setText(tx(336));
    rbAllDepartments->setText(tx(337));
    gbOrdering->setTitle(tx(251));
    rbModelName->setText(tx(56));
    rbSerialNumber->setText(tx(55));
    rbTotalCopies->setText(tx(354));
    rbTotalPrints->setText(tx(313));
    rbTotalScans->setText(tx(333));
    rbTotalFaxes->setText(tx(334));
}

bool TfrmDeviceReports::allDepartments() const
{
    return rbAllDepartments->isChecked();
}

DeviceReportOrdering TfrmDeviceReports::ordering() const
{
    // Tests the five non-default buttons in a fixed order, and the first checked one decides the
    // result.
    if (rbSerialNumber->isChecked())
        return DeviceReportOrdering::SerialNumber;
    if (rbTotalCopies->isChecked())
        return DeviceReportOrdering::TotalCopies;
    if (rbTotalPrints->isChecked())
        return DeviceReportOrdering::TotalPrints;
    if (rbTotalScans->isChecked())
        return DeviceReportOrdering::TotalScans;
    if (rbTotalFaxes->isChecked())
        return DeviceReportOrdering::TotalFaxes;
    return DeviceReportOrdering::ModelName;
}

void TfrmDeviceReports::localiseReport()
{
    // The report's language follows the program's language setting and is applied before the
    // variable texts are set.
    report::ReportLanguage::apply(m_services.values.language, AppPath::get());
    // Each device-report variable gets its catalogue text again on every preview, so a language
    // change shows in the next preview.
    for (const reports::ReportVariableTexts::Variable &variable : reports::ReportVariableTexts::device())
        frxReport1.setTextVariable(QString::fromLatin1(variable.name), tx(variable.text));
}

void TfrmDeviceReports::btnPreviewClick()
{
    localiseReport();
    db::ReportQuery &query = m_dm.qryRptDevicetotals;
    // replaceLines rewrites the query's SQL for scope and order and returns the parameters to
    // bind. The current department id is passed even when all departments are chosen.
    const QVariantMap parameters = reports::DeviceReportQuery::replaceLines(query.sql(), allDepartments(), ordering(),
                                                                            m_dm.currentDepartmentId());
    // Declared before open so the query is closed on every exit from this method, including a
    // throw from open, the link or the preview.
    const db::ReportQueryCloser closer(query);
    query.open(parameters);
    // An empty result shows a message instead of an empty report.
    if (query.dataSet()->isEmpty())
        m_services.messages->error(tx(NoDataForReport));
    else {
        ReportRows::link(frxReport1, dataLink(), *query.dataSet());
        m_services.showReport(frxReport1, this);
        // Unlinks the rows under the template's name once the preview returns, before the closer
        // closes the query.
        frxReport1.dataSets().remove(dataLink());
    }
}

} // namespace quelt
