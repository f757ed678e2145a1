// The administrator tool: behind the administrator password, deletes, resets and renames stored
// data of the shared database and empties a department's working folders.
#include "TfrmLastInList.h"
#include "TfrmMain.h"
#include "core/settings/AppPath.h"
#include "core/settings/CodePageSetting.h"
#include "core/settings/MachineSettings.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/core/InstallationSettings.h"
#include "queltool/core/LibraryUnscrambler.h"
#include "queltool/core/StartupRead.h"
#include "queltool/core/TdmADOQuelt.h"
#include "widgets/DialogMessageSink.h"
#include "widgets/MessageDialogTables.h"

#include <QApplication>
#include <QMessageBox>

using namespace quelt;
using namespace quelt::tool;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QueltTool"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quelt Administrator Tool"));
    MessageDialogTables::setAdministratorToolTitles(true);

    // Before any window: the language and the administrator password. The key is only read.
    const StartupValues startup = [] {
        const std::unique_ptr<MachineSettings> key = MachineSettings::open(false);
        const QString codePageWarning = CodePageSetting::apply(key.get());
        if (!codePageWarning.isEmpty())
            qWarning("%s", qPrintable(codePageWarning));
        return readStartupValues(key.get(), InstallationSettings::initialPassword(AppPath::get()), &libraryUnscramble);
    }();
    try {
        TextCatalogue::instance().loadForProgramFolder(AppPath::get(), startup.language);
    } catch (const TextFileError &e) {
        // A broken language file leaves the English texts in place.
        qWarning("%s", e.what());
    }

    MessageSink &messages = DialogMessageSink::instance();
    TdmADOQuelt dmADOQuelt(messages, [](const QString &text) {
        QMessageBox::critical(nullptr, QApplication::applicationDisplayName(), text);
    });
    TfrmMain frmMain(dmADOQuelt, messages);
    TfrmLastInList frmLastInList(frmMain, dmADOQuelt, startup.adminPassword, messages);
    if (frmLastInList.passed() && !dmADOQuelt.isConnected())
        return 1; // the connection failed: its message has been shown, the tool ends

    frmMain.show();
    return app.exec();
}
