#include "ReportDesigner.h"

#include "DesignerDataSource.h"

namespace quelt::report {

ReportDesigner::ReportDesigner(Report &report, const DesignerDataSource &data, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_data(data)
{
    setObjectName(QStringLiteral("frxDesigner1"));
}

} // namespace quelt::report
