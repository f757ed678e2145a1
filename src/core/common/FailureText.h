#pragma once

#include <QString>

namespace quelt {

// The text of an operation's failure box: "Error in <module>.<operation>.", a line break and the
// failure's own text ("Error in dmADOQuelt.Process.\n...").
QString failureText(const QString &module, const QString &operation, const QString &detail);

// The same for a place written as the program has always written it, full stop included or not
// ("frmEmailCollect.FetchEmails").
QString failureTextAt(const QString &place, const QString &detail);

} // namespace quelt
