#include "widgets/GuardedCommand.h"

#include <QApplication>
#include <QTest>

#include <stdexcept>

using namespace quelt;

class TestGuardedCommand : public QObject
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
        QVERIFY(!GuardedCommand::run([] { throw std::runtime_error("Disk full."); }));
        QVERIFY(!GuardedCommand::run([] { throw 42; }));
        GuardedCommand::setPresenter({});
        QCOMPARE(shown, (QStringList{QStringLiteral("Disk full."), QStringLiteral("Unknown failure.")}));
    }
};

QTEST_MAIN(TestGuardedCommand)
#include "tst_guardedcommand.moc"
