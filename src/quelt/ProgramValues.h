#pragma once

#include <QString>

namespace quelt {

// The main program's process-wide values, kept with its services. They are set once during
// start-up (the language before any window exists, the rest when the main window is created) and
// read by many parts afterwards.
struct ProgramValues
{
    // Language number 0..42 of every text look-up and message dialog.
    int language = 0;
    // This computer's name; the default database server is built from it.
    QString computerName;
    // The program folder with a trailing separator: working folders, the log, export sets and
    // report files are found from it.
    QString appPath;
    // Major, minor and release number joined by full stops ("2.1.0"), and the build number ("17").
    QString versionText;
    QString buildText;
    // AppPath + "Log/EmailLog.log".
    QString logFileName;
};

} // namespace quelt
