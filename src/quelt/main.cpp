#include "QueltStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quelt::QueltStartup startup;
    // A failed database connection has been shown; the program ends without its event loop.
    if (!startup.start())
        return 1;
    startup.showMainWindow();
    return app.exec();
}
