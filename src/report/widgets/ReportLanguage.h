#pragma once

#include <QString>

namespace quelt::report {

// The language of the report layer: for French (language 2) the layer's texts from "french.frc"
// in the program folder and Qt's own French translations, so the print and file dialogs match.
// Done once per run; a missing file changes nothing.
class ReportLanguage
{
public:
    static void apply(int language, const QString &programFolder);
};

} // namespace quelt::report
