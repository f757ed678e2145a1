/*
 * Fills a QueltServices with the production pieces: the message dialog and clock singletons, and
 * function-local statics for the mail factory and the serial-match flag. Because they are statics,
 * every call to real() shares those same two objects for the life of the program. The platform
 * callbacks are lambdas over QMessageBox. liveForms and values stay at their defaults, for the
 * caller to set.
 */
#include "QueltServices.h"

#include "core/common/Clock.h"
#include "core/mail/MailboxClientFactory.h"
#include "core/meter/SerialNumberMatched.h"
#include "report/widgets/ReportPreviewDialog.h"
#include "widgets/DialogMessageSink.h"
#include "widgets/HelpFile.h"

#include <QApplication>
#include <QMessageBox>

namespace quelt {

QueltServices QueltServices::real()
{
    static const mail::NetworkMailboxClientFactory network;
    static meter::SerialNumberMatched serialNumberMatched;
    QueltServices s;
    s.messages = &DialogMessageSink::instance();
    s.clock = &SystemClock::instance();
    s.serialNumberMatched = &serialNumberMatched;
    s.mailboxes = &network;
    s.showReport
        = [](report::Report &report, QWidget *parent) { report::ReportPreviewDialog::showReport(report, parent); };
    // The error box is given no parent, so it can show before any window exists, as for the failed
    // connection at start.
    s.platformError = [](const QString &text) {
        QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
        box.exec();
    };
    s.platformConfirm = [](const QString &question) {
        // No is the default button, so Enter alone never confirms a deletion.
        return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationDisplayName(), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    s.platformNotice = [](const QString &text) {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        QApplication::activeWindow());
        box.exec();
    };
    s.openHelp = &HelpFile::openInViewer;
    return s;
}

} // namespace quelt
