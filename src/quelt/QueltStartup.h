#pragma once

#include <QStringList>

#include <memory>

namespace quelt {

namespace db {
class TdmADOQuelt;
}
class TfrmAddGroup;
class TfrmDeviceReports;
class TfrmEditGroup;
class TfrmLastInList;
class TfrmMain;
struct QueltServices;

// The main program's start, in its fixed order:
//   0. whether the ODBC data source "QueltMSSQL" is registered (how ExportClicks is dropped);
//   1. the language number from the machine settings store, and the texts of that language;
//   2. the application title, then the data module dmADOQuelt (not connected yet), the main window
//      frmMain (working folders, log start line), frmLastInList (connects the database and adds
//      the default department), frmDeviceReports, frmAddGroup and frmEditGroup (these three also
//      in the services' LiveForms, which the caller owns).
// The main window's creation sets the program folder and the computer name before the database
// starts, and the dialogs are created once the database is connected. A failed connection has
// shown its message in the platform's box: start() then returns false and the program ends
// without running its event loop.
class QueltStartup
{
public:
    explicit QueltStartup(QueltServices &services);
    ~QueltStartup();

    QueltStartup(const QueltStartup &) = delete;
    QueltStartup &operator=(const QueltStartup &) = delete;

    bool start();
    // Shows the main window centred on the screen.
    void showMainWindow();

    // The steps in the order they ran ("odbc", "language", "title", then the object names).
    const QStringList &steps() const { return m_steps; }

    static constexpr const char *ApplicationTitle = "Quelt - Accounting Information System";

    db::TdmADOQuelt *dmADOQuelt() const { return m_dm.get(); }
    TfrmMain *frmMain() const { return m_frmMain.get(); }
    TfrmLastInList *frmLastInList() const { return m_frmLastInList.get(); }
    TfrmDeviceReports *frmDeviceReports() const { return m_frmDeviceReports.get(); }
    TfrmAddGroup *frmAddGroup() const { return m_frmAddGroup.get(); }
    TfrmEditGroup *frmEditGroup() const { return m_frmEditGroup.get(); }

private:
    QueltServices &m_services;
    // Destroyed in reverse: the windows before the data module they show.
    std::unique_ptr<db::TdmADOQuelt> m_dm;
    std::unique_ptr<TfrmMain> m_frmMain;
    std::unique_ptr<TfrmLastInList> m_frmLastInList;
    std::unique_ptr<TfrmDeviceReports> m_frmDeviceReports;
    std::unique_ptr<TfrmAddGroup> m_frmAddGroup;
    std::unique_ptr<TfrmEditGroup> m_frmEditGroup;
    QStringList m_steps;
};

} // namespace quelt
