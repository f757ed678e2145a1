// Every file dialog of the program, of the report preview and designer and of the folder browser
// is Qt's own dialog with the icon provider that reads no file: listing the folder of the SQLite
// database must not open its files (see NameOnlyIconProvider). Each row opens one dialog the way
// its command does and looks at the dialog shown; the print dialogs are looked at through their
// "..." button, the file chooser of "print to file".

#include "QueltTestEnvironment.h"

#include "core/db/TdmADOQuelt.h"
#include "quelt/CustomReports.h"
#include "quelt/TfrmExportToFile.h"
#include "quelt/TfrmExtractor.h"
#include "quelt/TfrmImportAliases.h"
#include "quelt/TfrmMain.h"
#include "report/export/ExportFilter.h"
#include "report/widgets/DesignerHost.h"
#include "report/widgets/PreviewHost.h"
#include "support/TestDatabase.h"
#include "widgets/TFolderDialog.h"
#include "widgets/filedialogs/QueltFileDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPrintDialog>
#include <QTest>

using namespace quelt;
using quelt::test::onNextModal;
using quelt::test::QueltTestEnvironment;
using quelt::test::TestDatabase;

namespace {

struct Context
{
    QueltTestEnvironment &env;
    TestDatabase &tdb;
};

using Opener = std::function<void(Context &)>;

const QList<std::pair<const char *, Opener>> &openers()
{
    static const QList<std::pair<const char *, Opener>> list{
        {"alias import: file",
         [](Context &c) {
             db::TdmADOQuelt dm(nullptr, QStringLiteral("dialogs-under-test"));
             dm.setProgramFolder(c.env.programFolder());
             TfrmImportAliases(dm, c.env.messages, c.env.programFolder()).sbtnBrowseClick();
         }},
        {"export to file: output",
         [](Context &c) { TfrmExportToFile(c.tdb.db(), c.env.messages, c.env.programFolder()).sbtnBrowseClick(); }},
        {"export set editor: set file",
         [](Context &c) { TfrmExtractor(c.tdb.db(), c.env.messages, c.env.programFolder()).sbtnBrowseClick(); }},
        {"custom report: template",
         [](Context &) { DialogCustomReportHost().chooseFile(nullptr, QStringLiteral("Reports (*.fr3)")); }},
        {"main window: print", [](Context &c) { TfrmMain(c.env.services).mnuPrintClick(); }},
        {"report preview: export",
         [](Context &) {
             report::DialogPreviewHost::instance().exportFileName(nullptr,
                                                                  *report::ExportFilters::find(QStringLiteral("pdf")));
         }},
        {"report preview: print",
         [](Context &) {
             report::PreparedReport prepared;
             prepared.pages.append(report::PreparedPage());
             report::DialogPreviewHost::instance().print(nullptr, prepared);
         }},
        {"designer: open", [](Context &) { report::DialogDesignerHost::instance().openFileName(nullptr); }},
        {"designer: save",
         [](Context &c) {
             report::DialogDesignerHost::instance().saveFileName(nullptr,
                                                                 c.env.programFolder() + QStringLiteral("a.fr3"));
         }},
        {"folder browser",
         [](Context &c) {
             TFolderDialog browse;
             browse.setDirectory(c.env.programFolder());
             browse.Execute();
         }},
    };
    return list;
}

// What the file dialog that the opener shows is: "safe" (Qt's own dialog with our provider),
// "unsafe", or what was shown instead.
QString fileDialogShownBy(const Opener &open, Context &context)
{
    QString seen = QStringLiteral("nothing shown");
    const auto lookAtFileDialog = [&seen](QWidget *shown) {
        if (auto *dialog = qobject_cast<QFileDialog *>(shown))
            seen = QueltFileDialog::isSafe(*dialog) ? QStringLiteral("safe") : QStringLiteral("unsafe");
        else
            seen = shown ? QString::fromLatin1(shown->metaObject()->className()) : QStringLiteral("nothing shown");
    };
    onNextModal([&](QWidget *shown) {
        auto *print = qobject_cast<QPrintDialog *>(shown);
        if (!print) {
            lookAtFileDialog(shown);
            return;
        }
        auto *browse = print->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
        if (!browse) {
            seen = QStringLiteral("a print dialog without its file chooser");
            return;
        }
        onNextModal(lookAtFileDialog);
        browse->click();
    });
    open(context);
    return seen;
}

} // namespace

class tst_FileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyDialogIsSafe_data()
    {
        QTest::addColumn<int>("opener");
        for (int i = 0; i < openers().size(); ++i)
            QTest::newRow(openers().at(i).first) << i;
    }

    void everyDialogIsSafe()
    {
        QFETCH(int, opener);
        QueltTestEnvironment env;
        TestDatabase tdb(QStringLiteral("QSQLITE"));
        QVERIFY2(tdb.open(), qPrintable(tdb.errorText()));
        tdb.writeIni(env.programFolder());
        Context context{env, tdb};
        QCOMPARE(fileDialogShownBy(openers().at(opener).second, context), QStringLiteral("safe"));
    }
};

QTEST_MAIN(tst_FileDialogs)
#include "tst_filedialogs.moc"
