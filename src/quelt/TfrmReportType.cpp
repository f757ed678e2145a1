/*
 * Runs the account-report dialog. The user picks a single or multi report, one of three report
 * types (account code, machine or group) with that type's lookup, and an ordering; Preview then
 * shows that type's report. Parallel switches map each type to a lookup, a report template, a
 * data-link name and a multi query of the data module, with account code as the fallback arm of
 * each. Choosing a type enables only its own lookup and the orderings it allows, and checks one of
 * those orderings. Preview turns the controls into a choice, builds query parameters from it,
 * opens the query, links the rows into the report and shows it; empty results and exceptions
 * become error messages.
 */
#include "TfrmReportType.h"

#include "DbLookupCombo.h"
#include "ProgramValues.h"
#include "QueltServices.h"
#include "ReportDialogControls.h"
#include "ReportRows.h"
#include "core/common/ExceptionText.h"
#include "core/common/FailureText.h"
#include "core/common/MessageSink.h"
#include "core/db/ReportQuery.h"
#include "core/db/TdmADOQuelt.h"
#include "core/reports/ReportVariableTexts.h"
#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "report/widgets/ReportLanguage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quelt {

using reports::AccountReportOrdering;
using reports::AccountReportType;

namespace {

// The message of a single report without a choice in its lookup.
constexpr int NoAccountCodeChosen = 220;
// Text numbers: the message when a non-account lookup is empty, and the message when the query
// returns no rows.
constexpr int NothingChosen = 133;
constexpr int NoDataForReport = 134;

} // namespace

// All three templates take the services' clock and are loaded before the controls are built.
// FormCreate runs last because it sets texts on those controls and applies text variables to the
// loaded templates.
TfrmReportType::TfrmReportType(db::TdmADOQuelt &dm, const QueltServices &services, QWidget *parent)
    : QDialog(parent)
    , frxAccounts(*services.clock)
    , frxMachines(*services.clock)
    , frxGroups(*services.clock)
    , m_dm(dm)
    , m_services(services)
{
    setObjectName(QStringLiteral("frmReportType"));
    frxAccounts.loadFromFile(QStringLiteral(":/reports/frxAccounts.fr3"));
    frxMachines.loadFromFile(QStringLiteral(":/reports/frxMachines.fr3"));
    frxGroups.loadFromFile(QStringLiteral(":/reports/frxGroups.fr3"));
    buildControls();
    FormCreate();
}

// The dialog lives on the stack, so it and its three reports are destroyed when the modal exec
// returns.
void TfrmReportType::mnuReportTypeClick(db::TdmADOQuelt &dm, const QueltServices &services, QWidget *parent)
{
    TfrmReportType form(dm, services, parent);
    form.exec();
}

void TfrmReportType::buildControls()
{
    // The order of creation is the order of the Tab key: style, type, ordering, buttons.
    QWidget *style = buildReportStyle();
    QWidget *type = buildReportType();
    QWidget *ordering = buildOrdering();
    // The helper creates btnPreview and btnClose into the members; only Preview's handler is
    // connected here.
    QBoxLayout *buttons = ReportDialogControls::previewAndClose(this, btnPreview, btnClose);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmReportType::btnPreviewClick);

    // Style over ordering on the left, the type beside them.
    auto *left = new QVBoxLayout;
    left->addWidget(style);
    left->addWidget(ordering);
    left->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(type, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}

QWidget *TfrmReportType::buildReportStyle()
{
    gbReportStyle = new QGroupBox(this);
    gbReportStyle->setObjectName(QStringLiteral("gbReportStyle"));
    rbSingleReport = ReportDialogControls::radio(QStringLiteral("rbSingleReport"), gbReportStyle);
    rbMultiReport = ReportDialogControls::radio(QStringLiteral("rbMultiReport"), gbReportStyle);
    cbAllDepartments = new QCheckBox(gbReportStyle);
    cbAllDepartments->setObjectName(QStringLiteral("cbAllDepartments"));
    cbExpandAll = new QCheckBox(gbReportStyle);
    cbExpandAll->setObjectName(QStringLiteral("cbExpandAll"));
    auto *styleLayout = new QVBoxLayout(gbReportStyle);
    for (QWidget *w : std::initializer_list<QWidget *>{rbSingleReport, rbMultiReport, cbAllDepartments, cbExpandAll})
        styleLayout->addWidget(w);
    // Single report is the starting style.
    rbSingleReport->setChecked(true);
    return gbReportStyle;
}

QWidget *TfrmReportType::buildReportType()
{
    gbReportType = new QGroupBox(this);
    gbReportType->setObjectName(QStringLiteral("gbReportType"));
    rbAccountCode = ReportDialogControls::radio(QStringLiteral("rbAccountCode"), gbReportType);
    rbMachine = ReportDialogControls::radio(QStringLiteral("rbMachine"), gbReportType);
    rbGroup = ReportDialogControls::radio(QStringLiteral("rbGroup"), gbReportType);
    lblAccountCode = new QLabel(gbReportType);
    lblAccountCode->setObjectName(QStringLiteral("lblAccountCode"));
    lblDeviceName = new QLabel(gbReportType);
    lblDeviceName->setObjectName(QStringLiteral("lblDeviceName"));
    Label1 = new QLabel(gbReportType);
    Label1->setObjectName(QStringLiteral("Label1"));
    dblcbAccountCode = new DbLookupCombo(QStringLiteral("dblcbAccountCode"), QStringLiteral("AccountCode"),
                                         QStringLiteral("AccountCodeAndName"), gbReportType);
    dblcbMachine = new DbLookupCombo(QStringLiteral("dblcbMachine"), QStringLiteral("SerialNumber"),
                                     QStringLiteral("SerialNumberANdDeviceName"), gbReportType);
    DBlcbGroups = new DbLookupCombo(QStringLiteral("DBlcbGroups"), QStringLiteral("GroupID"), QStringLiteral("Name"),
                                    gbReportType);
    // The lookups list the current department's rows only.
    dblcbAccountCode->setDataSet(m_dm.atblAccountCodes);
    dblcbMachine->setDataSet(m_dm.atblMachines);
    DBlcbGroups->setDataSet(m_dm.atblGroups);

    // Each type's button with its lookup beside it and the lookup's caption above that.
    auto *typeLayout = new QGridLayout(gbReportType);
    // Each type takes two grid rows: its caption sits on row 2*row in column 1, and its button and
    // lookup sit on the row below. For example, the group type (row 2) uses rows 4 and 5.
    const QList<std::tuple<QRadioButton *, QLabel *, DbLookupCombo *>> types
        = {{rbAccountCode, lblAccountCode, dblcbAccountCode},
           {rbMachine, lblDeviceName, dblcbMachine},
           {rbGroup, Label1, DBlcbGroups}};
    for (int row = 0; row < types.size(); ++row) {
        const auto &[button, label, lookup] = types.at(row);
        typeLayout->addWidget(button, 2 * row + 1, 0);
        typeLayout->addWidget(label, 2 * row, 1);
        typeLayout->addWidget(lookup, 2 * row + 1, 1);
        lookup->setMinimumWidth(260);
    }

    // Selecting a type, by the user or by the program, runs its handler.
    connect(rbAccountCode, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbAccountCodeClick();
    });
    connect(rbMachine, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbMachineClick();
    });
    connect(rbGroup, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbGroupClick();
    });
    return gbReportType;
}

QWidget *TfrmReportType::buildOrdering()
{
    gbOrdering = new QGroupBox(this);
    gbOrdering->setObjectName(QStringLiteral("gbOrdering"));
    rbByMachine = ReportDialogControls::radio(QStringLiteral("rbByMachine"), gbOrdering);
    rbByTotalClicks = ReportDialogControls::radio(QStringLiteral("rbByTotalClicks"), gbOrdering);
    rbByUser = ReportDialogControls::radio(QStringLiteral("rbByUser"), gbOrdering);
    rbByAccountCode = ReportDialogControls::radio(QStringLiteral("rbByAccountCode"), gbOrdering);
    auto *orderLayout = new QVBoxLayout(gbOrdering);
    for (QWidget *w : std::initializer_list<QWidget *>{rbByMachine, rbByTotalClicks, rbByUser, rbByAccountCode})
        orderLayout->addWidget(w);
    // By User is checked at first, but FormCreate then checks the account-code type, whose handler
    // checks By Machine instead.
    rbByUser->setChecked(true);
    return gbOrdering;
}

void TfrmReportType::FormCreate()
{
    setWindowTitle(tx(68));
    btnPreview->setText(tx(79));
    btnClose->setText(tx(37));
    gbReportStyle->setTitle(tx(69));
    rbSingleReport->setText(tx(70));
    rbMultiReport->setText(tx(71));
    cbAllDepartments->setText(tx(264));
    cbExpandAll->setText(tx(366));
    gbReportType->setTitle(tx(72));
    rbAccountCode->setText(tx(73));
    rbMachine->setText(tx(20));
    rbGroup->setText(tx(369));
    lblAccountCode->setText(tx(66));
    lblDeviceName->setText(tx(60));
    Label1->setText(tx(367));
    gbOrdering->setTitle(tx(74));
    rbByMachine->setText(tx(75));
    rbByTotalClicks->setText(tx(76));
    rbByUser->setText(tx(77));
    rbByAccountCode->setText(tx(78));

    // Checking the account-code type fires its toggled handler, which enables the matching lookup
    // and orderings. This works only because buildControls has already made that connection.
    rbAccountCode->setChecked(true);
    LocaliseReports();
}

// Applies the program's language to the report engine, then fills each of the three templates'
// text variables from the catalogue, using the variable list for that type.
void TfrmReportType::LocaliseReports()
{
    report::ReportLanguage::apply(m_services.values.language, AppPath::get());
    for (const AccountReportType type :
         {AccountReportType::Group, AccountReportType::AccountCode, AccountReportType::Machine}) {
        for (const reports::ReportVariableTexts::Variable &variable : reports::ReportVariableTexts::account(type))
            reportOf(type).setTextVariable(QString::fromLatin1(variable.name), tx(variable.text));
    }
}

// Enables exactly the offered orderings and the given lookup and disables all others, then checks
// the selected ordering.
void TfrmReportType::offerOrderings(const QList<QRadioButton *> &offered, QRadioButton *selected, DbLookupCombo *lookup)
{
    for (QRadioButton *button : {rbByMachine, rbByTotalClicks, rbByUser, rbByAccountCode})
        button->setEnabled(offered.contains(button));
    selected->setChecked(true);
    for (DbLookupCombo *combo : {dblcbAccountCode, dblcbMachine, DBlcbGroups})
        combo->setEnabled(combo == lookup);
}

void TfrmReportType::rbAccountCodeClick()
{
    // Account-code reports can be ordered by machine or by total clicks; By Machine is checked.
    offerOrderings({rbByMachine, rbByTotalClicks}, rbByMachine, dblcbAccountCode);
}

void TfrmReportType::rbMachineClick()
{
    // Machine reports can be ordered by user, by account code or by total clicks; By User is
    // checked.
    offerOrderings({rbByUser, rbByAccountCode, rbByTotalClicks}, rbByUser, dblcbMachine);
}

void TfrmReportType::rbGroupClick()
{
    // "By User" is selected so that the group report always has an order.
    offerOrderings({rbByUser, rbByAccountCode}, rbByUser, DBlcbGroups);
}

// Reads the controls into a report choice. A type with no checked button falls back to account
// code, and an ordering with no checked button falls back to by machine. For example, Machine with
// By Total Clicks checked gives Machine and ByTotalClicks. The key comes from the chosen type's
// lookup.
reports::AccountReportChoice TfrmReportType::choice() const
{
    reports::AccountReportChoice c;
    c.type = rbMachine->isChecked() ? AccountReportType::Machine
        : rbGroup->isChecked()      ? AccountReportType::Group
                                    : AccountReportType::AccountCode;
    c.singleReport = rbSingleReport->isChecked();
    c.allDepartments = cbAllDepartments->isChecked();
    c.ordering = rbByTotalClicks->isChecked() ? AccountReportOrdering::ByTotalClicks
        : rbByUser->isChecked()               ? AccountReportOrdering::ByUser
        : rbByAccountCode->isChecked()        ? AccountReportOrdering::ByAccountCode
                                              : AccountReportOrdering::ByMachine;
    c.chosenKey = lookupOf(c.type)->keyValue();
    return c;
}

// Account code is handled both in its own case and after the switch, so every type value yields a
// lookup.
DbLookupCombo *TfrmReportType::lookupOf(AccountReportType type) const
{
    switch (type) {
    case AccountReportType::Machine:
        return dblcbMachine;
    case AccountReportType::Group:
        return DBlcbGroups;
    case AccountReportType::AccountCode:
        break;
    }
    return dblcbAccountCode;
}

// Returns the member template, so variables and data links set on it last for the dialog's
// lifetime.
report::Report &TfrmReportType::reportOf(AccountReportType type)
{
    switch (type) {
    case AccountReportType::Machine:
        return frxMachines;
    case AccountReportType::Group:
        return frxGroups;
    case AccountReportType::AccountCode:
        break;
    }
    return frxAccounts;
}

// The data-link name each template expects for its rows.
QString TfrmReportType::dataLinkOf(AccountReportType type)
{
    switch (type) {
    case AccountReportType::Machine:
        return QStringLiteral("frxDBDataset3");
    case AccountReportType::Group:
        return QStringLiteral("frxDBDataset1");
    case AccountReportType::AccountCode:
        break;
    }
    return QStringLiteral("frxDBDataset2");
}

// If the template has a GroupHeader2 band, sets whether its drill-down sections open. Then links
// the rows under the type's data-link name and shows the report.
void TfrmReportType::showTypeReport(AccountReportType type, bool expandSections, const db::DataSet &rows)
{
    report::Report &report = reportOf(type);
    if (report::ReportBand *band = report.reportTemplate().findBand(QStringLiteral("GroupHeader2")))
        band->expandDrillDown = expandSections;
    ReportRows::link(report, dataLinkOf(type), rows);
    m_services.showReport(report, this);
    // The rows are read again for the next preview.
    report.dataSets().remove(dataLinkOf(type));
}

// The data module's multi query for the type; its SQL is rewritten per choice by replaceLines.
db::ReportQuery &TfrmReportType::queryOf(AccountReportType type) const
{
    switch (type) {
    case AccountReportType::Machine:
        return m_dm.aqryRptMultiMachine;
    case AccountReportType::Group:
        return m_dm.aqryRptMultiGroup;
    case AccountReportType::AccountCode:
        break;
    }
    return m_dm.aqryRptMultiAccountCode;
}

// For a single report, an empty lookup text stops here with text 220 for account codes and text
// 133 for the other types; nothing is queried.
void TfrmReportType::btnPreviewClick()
{
    const reports::AccountReportChoice c = choice();
    if (c.singleReport && lookupOf(c.type)->currentText().isEmpty()) {
        m_services.messages->error(tx(c.type == AccountReportType::AccountCode ? NoAccountCodeChosen : NothingChosen));
        return;
    }
    db::ReportQuery &query = queryOf(c.type);
    try {
        // Parameters come from the query's SQL, the choice and the data module's current
        // department.
        const QVariantMap parameters
            = reports::AccountReportQuery::replaceLines(query.sql(), c, m_dm.currentDepartmentId());
        // A single report shows its sections open; a multi-report only when asked.
        const bool expandSections = c.singleReport || cbExpandAll->isChecked();
        const db::ReportQueryCloser closer(query);
        query.open(parameters);
        // An empty result shows text 134 instead of an empty report.
        if (query.dataSet()->isEmpty())
            m_services.messages->error(tx(NoDataForReport));
        else
            showTypeReport(c.type, expandSections, *query.dataSet());
    } catch (const std::exception &e) {
        // Any standard exception from building, opening or showing becomes one error message
        // prefixed with the handler's name, and the dialog stays open.
        m_services.messages->error(failureTextAt(QStringLiteral("btnPreviewClick."), exceptionText(e)));
    }
}

} // namespace quelt
