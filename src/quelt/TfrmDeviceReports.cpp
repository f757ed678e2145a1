#include "TfrmDeviceReports.h"

namespace quelt {

TfrmDeviceReports::TfrmDeviceReports(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDeviceReports"));
}

} // namespace quelt
