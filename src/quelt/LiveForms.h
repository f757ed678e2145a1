#pragma once

#include <QPointer>

namespace quelt {

class TfrmAbout;
class TfrmAccountCodes;
class TfrmAddDepartment;
class TfrmAddGroup;
class TfrmAddStandAloneMachine;
class TfrmDeviceReports;
class TfrmEditGroup;
class TfrmEmailCollect;
class TfrmExportToFile;
class TfrmImportAliases;
class TfrmMachines;
class TfrmPreview;
class TfrmSelectCustomer;
class TfrmUpdateStandAlone;

// The program's references to its dialogs (frmAddDepartment, frmMachines, ...), each empty while
// its dialog does not exist. A command's dialog is set for as long as the command runs
// (DialogInstance); the dialogs made once at start are set by the start-up. One for the program,
// owned by whoever starts it and reached through QueltServices; a test has its own.
struct LiveForms
{
    // The dialogs of the commands, while the command runs.
    QPointer<TfrmAbout> frmAbout;
    QPointer<TfrmAccountCodes> frmAccountCodes;
    QPointer<TfrmAddDepartment> frmAddDepartment;
    QPointer<TfrmAddStandAloneMachine> frmAddStandAloneMachine;
    QPointer<TfrmEmailCollect> frmEmailCollect;
    QPointer<TfrmExportToFile> frmExportToFile;
    QPointer<TfrmImportAliases> frmImportAliases;
    QPointer<TfrmMachines> frmMachines;
    QPointer<TfrmPreview> frmPreview;
    QPointer<TfrmSelectCustomer> frmSelectCustomer;
    QPointer<TfrmUpdateStandAlone> frmUpdateStandAlone;

    // The dialogs made once at start and only shown by their commands.
    QPointer<TfrmAddGroup> frmAddGroup;
    QPointer<TfrmDeviceReports> frmDeviceReports;
    QPointer<TfrmEditGroup> frmEditGroup;
};

} // namespace quelt
