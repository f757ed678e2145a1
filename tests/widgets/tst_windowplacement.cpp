// Where a dialog stands when it is shown: by the size its layout gives it, inside the screen's
// available area.
#include "widgets/WindowPlacement.h"

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using quelt::WindowPlacement;

namespace {

// A dialog whose size only its layout knows, as the forms are built.
class LaidOutDialog : public QDialog
{
public:
    LaidOutDialog(const QSize &content, QWidget *owner = nullptr)
        : QDialog(owner)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *body = new QWidget(this);
        body->setFixedSize(content);
        layout->addWidget(body);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placed_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 30, 1000, 970); // a task bar across the top
        QTest::newRow("centred") << QSize(200, 100) << area.center() << QRect(400, 465, 200, 100);
        QTest::newRow("off the right and bottom") << QSize(200, 100) << QPoint(990, 990) << QRect(800, 900, 200, 100);
        QTest::newRow("off the left and top") << QSize(200, 100) << QPoint(0, 0) << QRect(0, 30, 200, 100);
        QTest::newRow("taller than the area") << QSize(200, 1200) << area.center() << QRect(400, 30, 200, 1200);
        QTest::newRow("exactly the area") << QSize(1000, 970) << area.center() << area;
    }

    void placed()
    {
        QFETCH(QSize, frame);
        QFETCH(QPoint, centre);
        QFETCH(QRect, expected);
        QCOMPARE(WindowPlacement::placed(frame, centre, QRect(0, 30, 1000, 970)), expected);
    }

    // The editor's fault: placed in the constructor, by the size a window has before its layout
    // ran, it stood too low and its bottom buttons went below the screen.
    void centredOnScreenBySizeAfterLayout()
    {
        const QRect area = available();
        const QSize content(area.width() / 2, area.height() * 9 / 10);
        LaidOutDialog dialog(content);
        WindowPlacement::centreOnScreen(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.size(), content);
        QVERIFY2(area.contains(dialog.frameGeometry()), "inside the available area");
        QVERIFY(qAbs(dialog.frameGeometry().center().y() - area.center().y()) <= 1);
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - area.center().x()) <= 1);
    }

    void higherThanTheScreenKeepsItsTop()
    {
        const QRect area = available();
        LaidOutDialog dialog(QSize(200, area.height() + 100));
        WindowPlacement::centreOnScreen(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.frameGeometry().top(), area.top());
    }

    void centredOnOwnerInsideTheScreen()
    {
        const QRect area = available();
        QWidget owner;
        owner.setGeometry(area.left() + 20, area.top() + 20, 200, 120);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        LaidOutDialog small(QSize(100, 60), &owner);
        WindowPlacement::centreOnOwner(&small);
        small.show();
        QVERIFY(QTest::qWaitForWindowExposed(&small));
        QCOMPARE(small.frameGeometry().center(), owner.frameGeometry().center());
        small.hide();

        // The owner near the top-left corner: a larger dialog centred on it would cross the edges.
        LaidOutDialog large(QSize(area.width() / 2, area.height() / 2), &owner);
        WindowPlacement::centreOnOwner(&large);
        large.show();
        QVERIFY(QTest::qWaitForWindowExposed(&large));
        QVERIFY2(area.contains(large.frameGeometry()), "inside the available area");
        QCOMPARE(large.frameGeometry().topLeft(), area.topLeft());
    }
};

QTEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
