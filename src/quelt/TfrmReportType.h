#pragma once

#include "core/reports/AccountReportQuery.h"
#include "report/engine/Report.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quelt {

class DbLookupCombo;
struct QueltServices;

namespace db {
class DataSet;
class ReportQuery;
class TdmADOQuelt;
} // namespace db

// The account report dialog (Reports > Account Reports...): previews the billing state by account
// code, by device or by group of account codes, for one of them or all, in the current department
// or in every department, as often as the user likes until Close.
//
// A preview rewrites the filter, department and order lines of the type's query
// (reports::AccountReportQuery), opens it, hands its rows to the type's report, shows the report and
// closes the query again on every way out. A failure is shown with "Error in btnPreviewClick." and
// the dialog stays open.
//
// The three reports belong to the dialog; their templates are built into the program.
class TfrmReportType : public QDialog
{
    Q_OBJECT

public:
    TfrmReportType(db::TdmADOQuelt &dm, const QueltServices &services, QWidget *parent = nullptr);

    // The choices as they stand.
    reports::AccountReportChoice choice() const;
    // The type's report, and the name its template gives the query's rows.
    report::Report &reportOf(reports::AccountReportType type);
    static QString dataLinkOf(reports::AccountReportType type);

    // The menu command Reports > Account Reports...: creates the dialog, shows it modally, frees it.
    static void mnuReportTypeClick(db::TdmADOQuelt &dm, const QueltServices &services, QWidget *parent);

    report::Report frxAccounts;
    report::Report frxMachines;
    report::Report frxGroups;

    QPushButton *btnPreview = nullptr;
    QPushButton *btnClose = nullptr;
    QGroupBox *gbReportStyle = nullptr;
    QRadioButton *rbSingleReport = nullptr;
    QRadioButton *rbMultiReport = nullptr;
    QCheckBox *cbAllDepartments = nullptr;
    QCheckBox *cbExpandAll = nullptr;
    QGroupBox *gbReportType = nullptr;
    QRadioButton *rbAccountCode = nullptr;
    QRadioButton *rbMachine = nullptr;
    QRadioButton *rbGroup = nullptr;
    QLabel *lblAccountCode = nullptr;
    QLabel *lblDeviceName = nullptr;
    QLabel *Label1 = nullptr;
    DbLookupCombo *dblcbAccountCode = nullptr;
    DbLookupCombo *dblcbMachine = nullptr;
    DbLookupCombo *DBlcbGroups = nullptr;
    QGroupBox *gbOrdering = nullptr;
    QRadioButton *rbByMachine = nullptr;
    QRadioButton *rbByTotalClicks = nullptr;
    QRadioButton *rbByUser = nullptr;
    QRadioButton *rbByAccountCode = nullptr;

public Q_SLOTS:
    void btnPreviewClick();
    void rbAccountCodeClick();
    void rbMachineClick();
    void rbGroupClick();
    // The engine's own texts in French for language 2, and every variable of the three reports
    // from the text catalogue.
    void LocaliseReports();

private:
    // The controls, one group after the other.
    void buildControls();
    QWidget *buildReportStyle();
    QWidget *buildReportType();
    QWidget *buildOrdering();
    void FormCreate();
    void showTypeReport(reports::AccountReportType type, bool expandSections, const db::DataSet &rows);
    // Enables the orderings offered, selects one, and enables the type's own lookup only.
    void offerOrderings(const QList<QRadioButton *> &offered, QRadioButton *selected, DbLookupCombo *lookup);
    DbLookupCombo *lookupOf(reports::AccountReportType type) const;
    db::ReportQuery &queryOf(reports::AccountReportType type) const;

    db::TdmADOQuelt &m_dm;
    const QueltServices &m_services;
};

} // namespace quelt
