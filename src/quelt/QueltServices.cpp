#include "QueltServices.h"

#include "core/common/Clock.h"
#include "widgets/DialogMessageSink.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace quelt {

namespace {

QueltServices realServices()
{
    QueltServices s;
    s.messages = &DialogMessageSink::instance();
    s.clock = &SystemClock::instance();
    s.platformError = [](const QString &text) {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
        box.exec();
    };
    s.platformConfirm = [](const QString &question) {
        return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationDisplayName(), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    // The help file is handed to the desktop's viewer for its type; the topic is the viewer's
    // business once the file is open.
    s.openHelp = [](const QString &file, const QString &) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return s;
}

} // namespace

QueltServices &QueltServices::instance()
{
    static QueltServices services = realServices();
    return services;
}

void QueltServices::reset()
{
    instance() = realServices();
}

} // namespace quelt
