/*
 * Gives each test a program folder and machine settings store of its own in a temporary directory,
 * and puts the process state back afterwards. The constructor points AppPath and the
 * QUELT_MACHINE_SETTINGS variable at that directory and wires the services to recorders. The
 * destructor clears AppPath, resets the text language to 0 and restores the variable. onNextModal
 * lets a test reach a modal dialog while the call that opened it is still blocking.
 */
#include "QueltTestEnvironment.h"

#include "core/settings/AppPath.h"
#include "core/texts/TextCatalogue.h"
#include "report/engine/Report.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QFile>

namespace quelt::test {

// The zero-delay timer fires only once an event loop runs, which is inside the modal dialog's loop
// started by the caller's next action. QPointer turns to null if the check destroys the dialog, so
// the close step is skipped. With no active modal widget the check receives null.
void onNextModal(const std::function<void(QWidget *)> &check)
{
    QTimer::singleShot(0, [check] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        check(modal);
        if (modal && modal->isVisible())
            modal->close();
    });
}

QueltTestEnvironment::QueltTestEnvironment()
{
    QDir(m_dir.path()).mkdir(QStringLiteral("program"));
    AppPath::set(programFolder());
    // The previous value is kept for the destructor. A null value there means the variable was
    // unset and is unset again.
    m_previousStore = qgetenv("QUELT_MACHINE_SETTINGS");
    qputenv("QUELT_MACHINE_SETTINGS", machineSettingsPath().toLocal8Bit());

    services.messages = &messages;
    services.clock = &clock;
    services.serialNumberMatched = &serialNumberMatched;
    services.liveForms = &liveForms;
    services.platformError = [this](const QString &text) { platformErrors << text; };
    // The answer is read at call time, so a test can change platformAnswer between questions.
    services.platformConfirm = [this](const QString &question) {
        platformQuestions << question;
        return platformAnswer;
    };
    services.platformNotice = [this](const QString &text) { platformNotices << text; };
    // The report is prepared rather than previewed, so a test can inspect what would have been
    // shown.
    services.showReport = [this](report::Report &report, QWidget *) { reportsShown << report.prepare(); };
    services.openHelp = [this](const QString &file, const QString &topic) {
        helpOpened << file + QLatin1Char('|') + topic;
        return true;
    };
}

QueltTestEnvironment::~QueltTestEnvironment()
{
    AppPath::set(QString());
    TextCatalogue::instance().setLanguage(0);
    if (m_previousStore.isNull())
        qunsetenv("QUELT_MACHINE_SETTINGS");
    else
        qputenv("QUELT_MACHINE_SETTINGS", m_previousStore);
}

// Writes a language file for language 9 in which each number from 1 to 400 maps to "#" plus itself
// (line "12\t#12"), then loads it. Numbers above 400 get no entry. The method returns false
// without loading if the file cannot be opened.
bool QueltTestEnvironment::useNumberedTexts() const
{
    const int language = 9;
    QFile file(QDir(programFolder()).filePath(TextCatalogue::languageFileName(language)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int n = 1; n <= 400; ++n)
        file.write(QStringLiteral("%1\t#%1\n").arg(n).toUtf8());
    file.close();
    TextCatalogue::instance().loadForProgramFolder(programFolder(), language);
    return true;
}

QString QueltTestEnvironment::programFolder() const
{
    return m_dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
}

QString QueltTestEnvironment::machineSettingsPath() const
{
    return m_dir.filePath(QStringLiteral("machine/machine.conf"));
}

// The file is overwritten on every call and starts with the [Quelt] header line. If the file
// cannot be opened, nothing is written and nothing is reported.
void QueltTestEnvironment::writeMachineSettings(const QByteArray &lines) const
{
    QDir().mkpath(m_dir.filePath(QStringLiteral("machine")));
    QFile file(machineSettingsPath());
    if (file.open(QIODevice::WriteOnly))
        file.write("[Quelt]\r\n" + lines);
}

} // namespace quelt::test
