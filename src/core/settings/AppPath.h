#pragma once

#include <QString>

namespace quelt {

// Where a program finds its files: the folder of the running executable, with a trailing "/".
// The working folders ("Temporary", "Archive", "ExportSets", "Log"), the log file, export sets,
// report files and QueltDB.ini are found from it. Tests point it at a folder of their own.
class AppPath
{
public:
    // The program folder with a trailing separator.
    static QString get();
    // Overrides the program folder (tests); an empty text returns to the executable's folder.
    static void set(const QString &folder);
    // A path below the program folder.
    static QString file(const QString &relative);

    // This computer's name (the default database server is this name + "\SQLExpress").
    static QString computerName();
};

} // namespace quelt
