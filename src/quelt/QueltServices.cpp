#include "QueltServices.h"

#include "core/common/Clock.h"
#include "widgets/DialogMessageSink.h"
#include "widgets/HelpFile.h"

#include <QApplication>
#include <QMessageBox>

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
    s.openHelp = &HelpFile::openInViewer;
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
