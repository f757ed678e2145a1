#pragma once

#include "report/engine/Report.h"

#include <QDialog>

namespace quelt::report {

class DesignerDataSource;

// The report designer: edits the report's template (modal).
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    ReportDesigner(Report &report, const DesignerDataSource &data, QWidget *parent = nullptr);

private:
    Report &m_report;
    const DesignerDataSource &m_data;
};

} // namespace quelt::report
