#pragma once

#include "report/engine/Report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QToolButton;

namespace quelt::report {

class PreviewHost;
class PreviewPageView;

// The modal preview of a prepared report: first / previous / next / last page, "Page n of m",
// zoom (whole page, page width, percentages), Print, Export with a menu of the formats, Close. The
// page keys (PgDn, PgUp, Home, End) turn pages and Ctrl+P prints.
// A click on a drill-down header opens or closes that section and prepares the report again.
// Problems of the template (skipped parts, failed expressions) are named below the pages.
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode {
        WholePage,
        PageWidth,
        Percent
    };

    // The report should be prepared; the dialog shows report.prepared().
    ReportPreviewDialog(Report &report, PreviewHost &host, QWidget *parent = nullptr);

    // Prepares the report, with the host's progress bar, and shows it modally; returns when the
    // user closes the preview, or false at once when the user cancelled the preparation (the
    // report's pages are as they were, and nothing is said).
    static bool showReport(Report &report, QWidget *parent = nullptr);
    static bool showReport(Report &report, PreviewHost &host, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    void setCurrentPage(int index);
    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_zoomMode; }
    PreviewPageView *pageView() const { return m_view; }

    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrior = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QLabel *lblPage = nullptr;
    QComboBox *cbZoom = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnExport = nullptr;
    QMenu *mnuExport = nullptr;
    QToolButton *btnClose = nullptr;
    // The template's skipped parts and the expressions that failed, when there are any.
    QLabel *lblWarnings = nullptr;

public Q_SLOTS:
    void toggleSection(const QString &section);
    void printReport();
    void exportReport(const QString &filterId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void addShortcuts();
    void showPage();
    void applyZoom();
    void zoomChosen(int index);

    Report &m_report;
    PreviewHost &m_host;
    QScrollArea *m_scroll = nullptr;
    PreviewPageView *m_view = nullptr;
    int m_page = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
};

} // namespace quelt::report
