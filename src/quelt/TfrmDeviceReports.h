#pragma once

#include "core/reports/DeviceReportQuery.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace quelt {

class MessageSink;

namespace db {
class DataSet;
class TdmADOQuelt;
} // namespace db

// The device-report dialog (Reports > Device Reports...): previews one row per device with its
// page totals, for the current department or all, in one of six orders. It is created once at
// start and shown again by its command; the choices stay as the user left them.
//
// A preview rewrites the department and order lines of qryRptDevicetotals, opens it, hands its rows
// to the report and closes it again on every way out. Failures are not caught here: the command
// that runs the preview shows their own message, and the dialog stays open.
class TfrmDeviceReports : public QDialog
{
    Q_OBJECT

public:
    // Shows the device report over the open query's rows in the modal preview; returns when the
    // preview closes.
    using ShowReport = std::function<void(const db::DataSet &rows)>;

    TfrmDeviceReports(db::TdmADOQuelt &dm, MessageSink &messages, ShowReport showReport, QWidget *parent = nullptr);

    bool allDepartments() const;
    reports::DeviceReportOrdering ordering() const;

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
    void buildControls();
    void FormCreate();

    db::TdmADOQuelt &m_dm;
    MessageSink &m_messages;
    ShowReport m_showReport;
};

} // namespace quelt
