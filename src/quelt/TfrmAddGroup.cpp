#include "TfrmAddGroup.h"

namespace quelt {

TfrmAddGroup::TfrmAddGroup(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddGroup"));
}

} // namespace quelt
