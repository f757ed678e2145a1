// Draws the main window on the main window tests' billing database (department "Head Office",
// its second device selected) into a PNG, for the documentation. scripts/make-screenshot runs it.
// Usage: make_main_window_shot <file.png>

#include "ProgramOnDatabase.h"

#include "quelt/DbGrid.h"
#include "quelt/TfrmMain.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_main_window_shot <file.png>\n");
        return 2;
    }
    quelt::test::ProgramOnDatabase program;
    if (!program.start(QStringLiteral("QSQLITE"))) {
        std::fprintf(stderr, "make_main_window_shot: the program did not start on its sample database\n%s\n",
                     qPrintable(program.env.platformErrors.join(QLatin1Char('\n'))));
        return 1;
    }
    quelt::TfrmMain *form = program.form;
    form->resize(1180, 720);
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        std::fprintf(stderr, "make_main_window_shot: the window was not shown; drawing it anyway\n");
    form->dbgMachinesMaster->setCurrentIndex(form->dbgMachinesMaster->model()->index(1, 0));
    QTest::qWait(300);
    if (!form->grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make_main_window_shot: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
