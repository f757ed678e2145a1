#pragma once

#include <QString>

namespace quelt {

// A main window's caption: the program's title, the database kind in brackets, the version and
// the build ("Quelt - [ MS SQL ] - V2.1.0 (Build 17)"; "Build" is text 83).
QString windowCaption(const QString &title, const QString &databaseKind, const QString &versionText,
                      const QString &buildText);

} // namespace quelt
