#pragma once

#include "AccountReportQuery.h"

#include <QList>
#include <QString>

namespace quelt::reports {

// The report variables of the four templates and the text number each receives. The program sets
// them from the text catalogue before the reports run, each as a quoted text expression so that the
// report prints the text itself.
struct ReportVariableTexts
{
    struct Variable
    {
        const char *name;
        int text;
    };

    // The category of the account reports' 24 variables, and the 24 with their texts in the template
    // of the type.
    static QString accountCategory() { return QStringLiteral(" LanguageStrings"); }
    static QList<Variable> account(AccountReportType type);

    // The category of the device report's 17 variables and those 17. The last one is "Of" where the
    // template says "of": variable names match without regard to letter case.
    static QString deviceCategory() { return QStringLiteral(" LocaliseStrings"); }
    static QList<Variable> device();
};

} // namespace quelt::reports
