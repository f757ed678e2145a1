#include "LiveForms.h"
#include "QueltServices.h"
#include "QueltStartup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    quelt::QueltServices services = quelt::QueltServices::real();
    // The references to the program's dialogs, for as long as it runs.
    quelt::LiveForms liveForms;
    services.liveForms = &liveForms;
    quelt::QueltStartup startup(services);
    // A failed database connection has been shown; the program ends without its event loop.
    if (!startup.start())
        return 1;
    startup.showMainWindow();
    return app.exec();
}
