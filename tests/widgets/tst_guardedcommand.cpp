/*
 * Tests GuardedCommand, whose run calls a handler and reports whether it finished without
 * throwing, passing a message for each failure to the presenter set by setPresenter. onTriggered
 * and onClicked tie a handler to an action or button through a window object, which bounds how
 * long it runs. The presenter is static, so each test clears it with an empty function before
 * comparing.
 */
#include "widgets/GuardedCommand.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace quelt;

class tst_GuardedCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheFailuresOwnMessage()
    {
        QStringList shown;
        GuardedCommand::setPresenter([&shown](const QString &m) { shown << m; });
        bool ran = false;
        QVERIFY(GuardedCommand::run([&ran] { ran = true; }));
        QVERIFY(ran);
        // A std::exception shows its own text; any other thrown value shows "Unknown failure.".
        QVERIFY(!GuardedCommand::run([] { throw std::runtime_error("Disk full."); }));
        QVERIFY(!GuardedCommand::run([] { throw 42; }));
        GuardedCommand::setPresenter({});
        QCOMPARE(shown, (QStringList{QStringLiteral("Disk full."), QStringLiteral("Unknown failure.")}));
    }

    // A menu command and a button run their handler guarded, and only while the window lives.
    void commandsRunGuardedWhileTheirWindowLives()
    {
        QStringList shown;
        GuardedCommand::setPresenter([&shown](const QString &m) { shown << m; });
        QAction command;
        QPushButton button;
        int runs = 0;
        {
            QObject window;
            GuardedCommand::onTriggered(&command, &window, [&runs] {
                ++runs;
                throw std::runtime_error("Printer offline.");
            });
            GuardedCommand::onClicked(&button, &window, [&runs] { ++runs; });
            // The triggered handler throws; the failure is caught and shown rather than passed on
            // through trigger.
            command.trigger();
            button.click();
        }
        // With the window destroyed, neither handler runs: runs stays 2 and only the one message
        // is shown.
        command.trigger();
        button.click();
        GuardedCommand::setPresenter({});
        QCOMPARE(runs, 2);
        QCOMPARE(shown, QStringList{QStringLiteral("Printer offline.")});
    }
};

QTEST_MAIN(tst_GuardedCommand)
#include "tst_guardedcommand.moc"
