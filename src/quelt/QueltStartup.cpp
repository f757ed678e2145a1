/*
 * Runs the start sequence and owns every object it makes. start() creates the data module, then
 * the main window bound to it, then frmLastInList. Only when frmLastInList reports a connection
 * does it create the three dialogs, which it also records in the services' LiveForms. Each step
 * appends a name to m_steps, so the order can be checked. The destructor frees the windows before
 * the data module.
 */
#include "QueltStartup.h"

#include "TfrmAddGroup.h"
#include "TfrmDeviceReports.h"
#include "TfrmEditGroup.h"
#include "LanguageSetting.h"
#include "LiveForms.h"
#include "TfrmLastInList.h"
#include "TfrmMain.h"
#include "QueltServices.h"
#include "core/db/DataModuleName.h"
#include "core/db/TdmADOQuelt.h"
#include "core/settings/AppPath.h"
#include "core/settings/CodePageSetting.h"
#include "core/settings/MachineSettings.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QtDebug>

namespace quelt {

QueltStartup::QueltStartup(QueltServices &services)
    : m_services(services)
{
}

// Explicit resets fix the order whatever the member order: the dialogs first, then the main window
// they are parented to, and the data module last.
QueltStartup::~QueltStartup()
{
    // The windows go before the data module whose data sets they show.
    m_frmEditGroup.reset();
    m_frmAddGroup.reset();
    m_frmDeviceReports.reset();
    m_frmLastInList.reset();
    m_frmMain.reset();
    m_dm.reset();
}

bool QueltStartup::start()
{
    // This is checked before anything else and handed to the data module only once that exists.
    const bool exportClicksIsView = db::TdmADOQuelt::odbcDataSourceRegistered();
    m_steps << QStringLiteral("odbc");

    m_services.values.language = LanguageSetting::read();
    // A code page problem is only logged; the start goes on.
    const QString codePageWarning = CodePageSetting::apply(MachineSettings::open(false).get());
    if (!codePageWarning.isEmpty())
        qWarning("%s", qPrintable(codePageWarning));
    try {
        TextCatalogue::instance().loadForProgramFolder(AppPath::get(), m_services.values.language);
    } catch (const TextFileError &e) {
        // A broken language file leaves the English texts in place.
        qWarning("%s", e.what());
    }
    m_steps << QStringLiteral("language");

    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(ApplicationTitle));
    m_steps << QStringLiteral("title");

    m_dm = std::make_unique<db::TdmADOQuelt>();
    m_dm->setObjectName(db::DataModuleName);
    m_dm->setExportClicksIsView(exportClicksIsView);
    m_steps << m_dm->objectName();

    m_frmMain = std::make_unique<TfrmMain>(m_services);
    m_frmMain->bindData(m_dm.get());
    m_steps << m_frmMain->objectName();

    m_frmLastInList = std::make_unique<TfrmLastInList>(m_dm.get());
    m_steps << m_frmLastInList->objectName();
    // On false the three dialogs are never made, and their LiveForms entries are not set.
    if (!m_frmLastInList->connected())
        return false;

    // The caller must set liveForms before start(); it is dereferenced without a check.
    LiveForms &live = *m_services.liveForms;
    m_frmDeviceReports = std::make_unique<TfrmDeviceReports>(*m_dm, m_services);
    live.frmDeviceReports = m_frmDeviceReports.get();
    m_steps << m_frmDeviceReports->objectName();
    // Both group dialogs have the main window as their Qt parent but are owned by unique_ptrs.
    // Resetting them before m_frmMain keeps Qt's child deletion from deleting them a second time.
    m_frmAddGroup = std::make_unique<TfrmAddGroup>(*m_dm, m_services.platformNotice, m_frmMain.get());
    live.frmAddGroup = m_frmAddGroup.get();
    m_steps << m_frmAddGroup->objectName();
    m_frmEditGroup = std::make_unique<TfrmEditGroup>(*m_dm, m_frmMain.get());
    live.frmEditGroup = m_frmEditGroup.get();
    m_steps << m_frmEditGroup->objectName();
    return true;
}

void QueltStartup::showMainWindow()
{
    // The window is placed before show(), so it first appears at its final position.
    WindowPlacement::centreOnScreen(m_frmMain.get());
    m_frmMain->show();
}

} // namespace quelt
