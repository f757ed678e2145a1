/*
 * Switches the report layer to French. Any other language returns at once. French loads the
 * layer's texts, then, once per run and only when an application object exists, installs Qt's
 * French translator.
 */
#include "ReportLanguage.h"

#include "report/engine/ReportTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quelt::report {

void ReportLanguage::apply(int language, const QString &programFolder)
{
    if (language != ReportTexts::French)
        return;
    ReportTexts::loadForLanguage(language, programFolder);
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // Parented to the application, so a translator that loads is kept for the run; one that fails
    // is deleted here instead.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace quelt::report
