#include "TfrmEditGroup.h"

namespace quelt {

TfrmEditGroup::TfrmEditGroup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditGroup"));
}

} // namespace quelt
