#pragma once

#include "core/reports/DeviceReportQuery.h"
#include "report/engine/Report.h"

#include <QDialog>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace quelt {

struct QueltServices;

namespace db {
class DataSet;
class TdmADOQuelt;
} // namespace db

// The device-report dialog (Reports > Device Reports...): previews one row per device with its
// page totals, for the current department or all, in one of six orders. It is created once at
// start and shown again by its command; the choices stay as the user left them.
//
// A preview gives the report's variables their texts, rewrites the department and order lines of
// qryRptDevicetotals, opens it, hands its rows to the report, shows it and closes the query again on
// every way out. Failures are not caught here: the Preview button shows their own message, and the
// dialog stays open. The report's template is built into the program.
class TfrmDeviceReports : public QDialog
{
    Q_OBJECT

public:
    TfrmDeviceReports(db::TdmADOQuelt &dm, const QueltServices &services, QWidget *parent = nullptr);

    bool allDepartments() const;
    reports::DeviceReportOrdering ordering() const;

    // The name the template gives the query's rows.
    static QString dataLink() { return QStringLiteral("frxDBDataset1"); }
    report::Report frxReport1;

    QPushButton *btnPreview = nullptr;
    QPushButton *btnClose = nullptr;
    QGroupBox *gbReportStyle = nullptr;
    QRadioButton *rbCurrentDepartment = nullptr;
    QRadioButton *rbAllDepartments = nullptr;
    QGroupBox *gbOrdering = nullptr;
    QRadioButton *rbModelName = nullptr;
    QRadioButton *rbSerialNumber = nullptr;
    QRadioButton *rbTotalCopies = nullptr;
    QRadioButton *rbTotalPrints = nullptr;
    QRadioButton *rbTotalScans = nullptr;
    QRadioButton *rbTotalFaxes = nullptr;

public Q_SLOTS:
    // Throws what the database or the report throws.
    void btnPreviewClick();

private:
    void localiseReport();
    void buildControls();
    void FormCreate();

    db::TdmADOQuelt &m_dm;
    const QueltServices &m_services;
};

} // namespace quelt
