#include "TfrmLastInList.h"

#include "core/db/TdmADOQuelt.h"
#include "widgets/GuardedCommand.h"

namespace quelt {

TfrmLastInList::TfrmLastInList(db::TdmADOQuelt *dm, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmLastInList"));
    FormCreate();
}

void TfrmLastInList::FormCreate()
{
    m_connected = m_dm->ConnectDatabase();
    if (!m_connected)
        return;
    // A failure to store the default department is shown with its own message; start-up goes on.
    GuardedCommand::run([this] { m_dm->addDefaultDepartmentIfEmpty(); });
}

} // namespace quelt
