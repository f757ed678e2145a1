// quelt-dbsetup: gives the database that a QueltDB.ini names its schema when it has none, and
// brings one that has it up to date. scripts/run calls it for the embedded SQLite database,
// Data/Quelt.sqlite under the program folder; the file and its folder are created when missing.
#include "core/common/ExceptionText.h"
#include "core/db/DbError.h"
#include "core/db/SchemaInstaller.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args.at(1).startsWith(QLatin1Char('-'))) {
        err << "usage: quelt-dbsetup <path of QueltDB.ini>\n"
               "Creates the schema in the database that the file names (the SQLite file is created\n"
               "when missing), or brings a database that already holds it up to date. Safe to run again.\n";
        return 2;
    }
    const QString iniPath = args.at(1);
    if (!QFileInfo(iniPath).isFile()) {
        err << "quelt-dbsetup: " << iniPath << " does not exist\n";
        return 1;
    }
    try {
        out << quelt::db::SchemaInstaller::installForSettings(iniPath) << "\n";
    } catch (const std::exception &e) {
        err << "quelt-dbsetup: " << quelt::exceptionText(e) << "\n";
        return 1;
    }
    return 0;
}
