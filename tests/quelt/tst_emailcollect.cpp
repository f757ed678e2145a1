// The collection dialog and the two collection commands of the main window, on the program
// started over SQLite with mailboxes in memory.

#include "ProgramOnDatabase.h"

#include "core/collection/FakeMailbox.h"
#include "core/collection/MeterMails.h"
#include "core/db/DataSet.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "quelt/DbEdit.h"
#include "quelt/DialogInstance.h"
#include "quelt/TfrmEmailCollect.h"
#include "quelt/TfrmMain.h"
#include "quelt/ProgramValues.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace quelt;
using namespace quelt::test;
using quelt::collection::test::FakeMailbox;
using quelt::collection::test::FakeMailboxes;

namespace {

QByteArray meterMail(const QByteArray &serial, int seed, const QByteArray &subject)
{
    return collection::test::meterMail(collection::test::fx::DeviceKind::BlackAndWhite, serial, seed, subject);
}

// What a check saw of the dialog while it was on screen.
struct Seen
{
    bool shown = false;
    QString caption;
    QStringList cells; // row by row, column by column, titles first
    QString count;
    QString completion;
    int progressMaximum = -1;
    int progressValue = -1;
};

// Watches for the collection dialog: once its run is done, notes what it shows and clicks Close.
class DialogWatcher : public QObject
{
public:
    explicit DialogWatcher(LiveForms &live)
        : m_live(live)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
        m_age.start();
    }

    Seen seen;

private:
    void poll()
    {
        TfrmEmailCollect *form = m_live.frmEmailCollect;
        if (!form || !form->isVisible() || !form->collectionDone()) {
            if (m_age.elapsed() > 60000 && form)
                form->btnClose->click(); // never hang the suite
            return;
        }
        seen.shown = true;
        seen.caption = form->windowTitle();
        for (int row = 0; row <= form->sgEmailList->rowCount(); ++row)
            for (int column = 0; column < 6; ++column)
                seen.cells << form->cell(column, row);
        seen.count = form->ebNumberOfMessages->text();
        seen.completion = form->lblCompletion->text();
        seen.progressMaximum = form->pbMailCountProgress->maximum();
        seen.progressValue = form->pbMailCountProgress->value();
        m_timer.stop();
        form->btnClose->click();
    }

    LiveForms &m_live;
    QTimer m_timer;
    QElapsedTimer m_age;
};

// Gives every department of the program a mailbox of its own (named after the department) and
// folders of their own, deleting what it has read.
void setUpMailboxes(ProgramOnDatabase &p)
{
    db::TdmADOQuelt &dm = *p.dm;
    const int current = dm.currentDepartmentId();
    for (int row = 0; row < dm.atblDepartments->count(); ++row) {
        const int id = dm.atblDepartments->recordAt(row).value(QStringLiteral("DepartmentID")).toInt();
        QVERIFY(dm.setCurrentDepartment(id));
        QSqlRecord r = dm.currentDepartment();
        const QString name = r.value(QStringLiteral("Name")).toString();
        const QString folder = p.env.programFolder() + QStringLiteral("d%1").arg(id);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/temp")) && QDir().mkpath(folder + QStringLiteral("/archive")));
        r.setValue(QStringLiteral("MailBoxID"), name);
        r.setValue(QStringLiteral("Password"), QStringLiteral("secret-pw"));
        r.setValue(QStringLiteral("TemporaryDirectory"), folder + QStringLiteral("/temp"));
        r.setValue(QStringLiteral("ArchiveDirectory"), folder + QStringLiteral("/archive"));
        r.setValue(QStringLiteral("AutoArchive"), true);
        r.setValue(QStringLiteral("AutoPurge"), true);
        r.setValue(QStringLiteral("DeleteOnRead"), true);
        dm.postDepartment(r);
    }
    QVERIFY(dm.setCurrentDepartment(current));
}

// The program on SQLite, every department on a mailbox of its own (empty until the test fills it),
// its collections reaching these mailboxes.
struct ProgramWithMailboxes
{
    // False when the program did not start (the test has failed already).
    bool start()
    {
        if (!p.start(QStringLiteral("QSQLITE")))
            return false;
        setUpMailboxes(p);
        p.env.services.mailboxes = &boxes;
        return !QTest::currentTestFailed();
    }
    FakeMailbox &box(const QString &department) { return boxes.boxes[department]; }
    FakeMailbox &currentBox() { return box(p.dm->currentDepartment().value(QStringLiteral("Name")).toString()); }

    ProgramOnDatabase p;
    FakeMailboxes boxes;
};

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Whether an edit's text has changed since it was last painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QLineEdit *edit)
    {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { stale = true; });
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            stale = false;
        return false;
    }

    bool stale = false;
};

} // namespace

class tst_EmailCollect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialogAsDesigned();
    void collectCurrentDepartment();
    void nothingToCollect_data();
    void nothingToCollect();
    void closeWaitsForTheRun();
    void collectAllDepartments();
    void departmentBarFollowsCollectAll();
    void mainWindowButtons();
};

void tst_EmailCollect::dialogAsDesigned()
{
    ProgramOnDatabase p;
    if (!p.start(QStringLiteral("QSQLITE")))
        return;
    {
        // Made as the commands make it.
        DialogInstance<TfrmEmailCollect> instance(p.env.liveForms.frmEmailCollect, *p.dm, p.env.services, p.form);
        TfrmEmailCollect &form = *instance;
        QCOMPARE(form.objectName(), QStringLiteral("frmEmailCollect"));
        QCOMPARE(form.windowTitle(), tx(110));
        QCOMPARE(form.size(), QSize(712, 398));
        QCOMPARE(form.lblNumberOfMessages->text(), tx(111));
        QCOMPARE(form.btnClose->text(), tx(37));
        QVERIFY(form.ebNumberOfMessages->isReadOnly());
        QCOMPARE(form.ebNumberOfMessages->text(), QString());
        QCOMPARE(form.lblCompletion->text(), QString());
        QVERIFY(form.lblCompletion->font().bold());
        QVERIFY(form.lblCompletion->alignment() & Qt::AlignRight);
        QCOMPARE(form.CollectAll, false);
        QCOMPARE(form.sgEmailList->verticalHeader()->width(), 35);
        QCOMPARE(form.sgEmailList->verticalHeader()->defaultSectionSize(), 17);
        QCOMPARE(form.sgEmailList->columnCount(), 5);
        const QList<int> widths = {302, 313, 183, 198, 61}; // from, subject, attachment, saved as, status
        for (int column = 0; column < 5; ++column)
            QCOMPARE(form.sgEmailList->horizontalHeader()->sectionSize(column), widths[column]);
        QCOMPARE(form.sgEmailList->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        // While it exists it is the program's frmEmailCollect, and the process run moves its progress bar.
        QCOMPARE(p.env.liveForms.frmEmailCollect.data(), &form);
        // A run of one step gives no busy bar; a position beyond the end shows it full.
        form.processProgress().setRange(0, 0);
        form.processProgress().setPosition(0);
        QVERIFY(form.pbMailCountProgress->maximum() > form.pbMailCountProgress->minimum());
        QCOMPARE(form.pbMailCountProgress->value(), 0);
        form.processProgress().setRange(0, 4);
        form.processProgress().setPosition(5);
        QCOMPARE(form.pbMailCountProgress->value(), 4);
    }
    QCOMPARE(p.env.liveForms.frmEmailCollect.data(), nullptr);
    QCOMPARE(p.form->processProgress(), nullptr);
}

void tst_EmailCollect::collectCurrentDepartment()
{
    ProgramWithMailboxes w;
    if (!w.start())
        return;
    ProgramOnDatabase &p = w.p;
    QVERIFY(p.dm->setCurrentDepartment(p.fixture.warehouse));
    FakeMailbox &box = w.box(QStringLiteral("Warehouse"));
    box.messages = {meterMail("SERW1", 1, "Meter 1"), meterMail("SERW2", 2, "Meter 2")};
    p.env.messages.answer = mrYes;

    DialogWatcher watcher(p.env.liveForms);
    TfrmEmailCollect::btnCollectEmailsClick(*p.dm, p.env.services, p.form);

    QVERIFY(watcher.seen.shown);
    QCOMPARE(watcher.seen.caption, tx(110));
    QCOMPARE(watcher.seen.count, QStringLiteral("2"));
    const QStringList titles{QString(), tx(117), tx(118), tx(119), tx(120), tx(121)};
    QCOMPARE(watcher.seen.cells.mid(0, 6), titles);
    QCOMPARE(watcher.seen.cells.mid(6, 3), (QStringList{"1", "Copier SERW1 <serw1@example.com>", "Meter 1"}));
    QCOMPARE(watcher.seen.cells[6 + 3], QStringLiteral("SERW1.R01"));
    QVERIFY(watcher.seen.cells[6 + 4].startsWith(QLatin1String("SERW1-")));
    QCOMPARE(watcher.seen.cells[6 + 5], tx(222));
    QCOMPARE(watcher.seen.cells[12], QStringLiteral("2"));
    QCOMPARE(watcher.seen.completion, tx(115));
    // The process run moved the bar last (the fetch had set it to 0..2), and left it full.
    QVERIFY(watcher.seen.progressMaximum != 2);
    QCOMPARE(watcher.seen.progressValue, watcher.seen.progressMaximum);

    QCOMPARE(p.env.messages.texts(), QStringList{tx(130)});
    QCOMPARE(box.deletions, (QList<QList<int>>{{1, 2}}));
    QCOMPARE(box.closes, 1);
    QCOMPARE(MainWindowFixture::count(p.tdb->db(), QStringLiteral("MachineClicks")) > 0, true);
    QVERIFY(readFile(p.env.services.values.logFileName).contains(QLatin1String("Ending RefreshMasters ")));
    QCOMPARE(p.dm->currentDepartmentId(), p.fixture.warehouse);
    QCOMPARE(p.env.liveForms.frmEmailCollect.data(), nullptr);
}

void tst_EmailCollect::nothingToCollect_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("empty mailbox") << true << QStringList{tx(112)};
    QTest::newRow("no connection") << false << QStringList{tx(217), tx(112)};
}

void tst_EmailCollect::nothingToCollect()
{
    QFETCH(bool, reachable);
    QFETCH(QStringList, texts);

    ProgramWithMailboxes w;
    if (!w.start())
        return;
    ProgramOnDatabase &p = w.p;
    FakeMailbox &box = w.currentBox();
    if (!reachable)
        box.openFailure = mail::MailError(mail::MailErrorKind::Timeout, QStringLiteral("no answer"));

    DialogWatcher watcher(p.env.liveForms);
    TfrmEmailCollect::btnCollectEmailsClick(*p.dm, p.env.services, p.form);

    QVERIFY(!watcher.seen.shown);
    QCOMPARE(p.env.messages.texts(), texts);
    QCOMPARE(p.env.messages.shown.last().type, MsgDlgType::mtInformation);
    QCOMPARE(box.closes, reachable ? 1 : 0);
}

void tst_EmailCollect::closeWaitsForTheRun()
{
    ProgramWithMailboxes w;
    if (!w.start())
        return;
    ProgramOnDatabase &p = w.p;
    FakeMailbox &box = w.currentBox();
    box.messages
        = {meterMail("SERH1", 1, "Meter 1"), meterMail("SERH2", 2, "Meter 2"), meterMail("SERH3", 3, "Meter 3")};
    // Close is clicked while the first message is being read.
    box.afterRetrieve = [&p](int number) {
        if (number == 1)
            p.env.liveForms.frmEmailCollect->btnClose->click();
    };
    p.env.messages.answer = mrYes;

    TfrmEmailCollect::btnCollectEmailsClick(*p.dm, p.env.services, p.form);

    // The run went to its end before the dialog closed.
    QCOMPARE(box.retrievals, 3);
    QCOMPARE(p.env.messages.texts(), QStringList{tx(130)});
    QCOMPARE(box.deletions, (QList<QList<int>>{{1, 2, 3}}));
}

void tst_EmailCollect::collectAllDepartments()
{
    ProgramWithMailboxes w;
    if (!w.start())
        return;
    ProgramOnDatabase &p = w.p;
    QVERIFY(p.dm->setCurrentDepartment(p.fixture.warehouse));
    w.box(QStringLiteral("Head Office")).messages = {meterMail("SERH1", 1, "Head 1")};
    w.box(QStringLiteral("Branch")).messages = {meterMail("SERB1", 2, "Branch 1"), meterMail("SERB2", 3, "Branch 2")};

    DialogWatcher watcher(p.env.liveForms);
    TfrmEmailCollect::btnCollectAllEmailsClick(*p.dm, p.env.services, p.form);

    QVERIFY(watcher.seen.shown);
    // The dialog shows the last department's run; no question was asked.
    const QString last = p.dm->atblDepartments->recordAt(p.dm->atblDepartments->count() - 1).value("Name").toString();
    QCOMPARE(watcher.seen.caption, tx(110) + QStringLiteral(" - ") + last);
    QCOMPARE(watcher.seen.completion, tx(115));
    QCOMPARE(p.env.messages.texts(), QStringList());
    for (const QString &name : {QStringLiteral("Head Office"), QStringLiteral("Branch"), QStringLiteral("Warehouse")}) {
        QCOMPARE(w.box(name).openedWith.size(), 1);
        QCOMPARE(w.box(name).messages.size(), 0);
    }
    QCOMPARE(MainWindowFixture::count(p.tdb->db(), QStringLiteral("Machines")) >= 3, true);
    // Back on the department that was current.
    QCOMPARE(p.dm->currentDepartmentId(), p.fixture.warehouse);
}

void tst_EmailCollect::departmentBarFollowsCollectAll()
{
    ProgramWithMailboxes w;
    if (!w.start())
        return;
    ProgramOnDatabase &p = w.p;
    QVERIFY(p.dm->setCurrentDepartment(p.fixture.warehouse));
    p.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.form));
    PaintWatch bar(p.form->dbeDName);
    // While a department's message is fetched, the main window's bar shows that department, on
    // the screen too.
    QMap<QString, QString> barWhileFetching; // mailbox -> what the bar shows
    const QStringList names{QStringLiteral("Head Office"), QStringLiteral("Branch")};
    for (const QString &name : names) {
        w.box(name).messages = {meterMail(name == names[0] ? "SERH1" : "SERB1", 1, "Reading")};
        w.box(name).afterRetrieve = [&, name](int) {
            barWhileFetching[name]
                = p.form->dbeDName->text() + (bar.stale ? QStringLiteral(" (not painted)") : QString());
        };
    }

    DialogWatcher watcher(p.env.liveForms);
    p.form->btnCollectAllEmails->click();

    QVERIFY(watcher.seen.shown);
    QCOMPARE(barWhileFetching, (QMap<QString, QString>{{names[0], names[0]}, {names[1], names[1]}}));
    // Back on the department that was current, the bar too.
    QCOMPARE(p.dm->currentDepartmentId(), p.fixture.warehouse);
    QCOMPARE(p.form->dbeDName->text(), QStringLiteral("Warehouse"));
}

void tst_EmailCollect::mainWindowButtons()
{
    ProgramWithMailboxes w;
    if (!w.start())
        return;
    ProgramOnDatabase &p = w.p;
    QVERIFY(p.dm->setCurrentDepartment(p.fixture.branch));
    w.box(QStringLiteral("Head Office")).messages = {meterMail("SERH1", 1, "Head 1")};

    // "Email Data Collection...": the current department's (empty) mailbox.
    p.form->btnCollectEmails->click();
    QCOMPARE(p.env.messages.texts(), QStringList{tx(112)});
    QCOMPARE(w.box(QStringLiteral("Branch")).openedWith.size(), 1);
    QCOMPARE(w.box(QStringLiteral("Head Office")).openedWith.size(), 0);

    // "Collect Emails For All Departments".
    DialogWatcher watcher(p.env.liveForms);
    p.form->btnCollectAllEmails->click();
    QVERIFY(watcher.seen.shown);
    QCOMPARE(w.box(QStringLiteral("Head Office")).messages.size(), 0);
    QCOMPARE(p.dm->currentDepartmentId(), p.fixture.branch);
}

QTEST_MAIN(tst_EmailCollect)
#include "tst_emailcollect.moc"
