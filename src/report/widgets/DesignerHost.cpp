/*
 * Implements the designer host with Qt dialogs: file pickers for .fr3 templates, a three-way save
 * question, the page setup and preview dialogs, error boxes, and a progress dialog while a
 * template is read. instance() hands out one shared host.
 */
#include "DesignerHost.h"

#include "PageSetupDialog.h"
#include "ReportPreviewDialog.h"
#include "ReportProgressDialog.h"

#include "report/engine/ReportTexts.h"

#include "core/texts/TextCatalogue.h"

#include "widgets/filedialogs/QueltFileDialog.h"
#include <QMessageBox>

namespace quelt::report {

namespace {

enum Text {
    ReadingTemplate = 442,
};

QString filter()
{
    return ReportTexts::text(ReportTexts::TemplateFilter);
}

// Fills the designer title's placeholder with nothing and removes the " - " separator, leaving
// only the fixed part for message box titles.
QString title()
{
    return ReportTexts::text(ReportTexts::DesignerTitle).arg(QString()).remove(QStringLiteral(" - "));
}

} // namespace

QString DialogDesignerHost::openFileName(QWidget *parent)
{
    return QueltFileDialog::getOpenFileName(parent, QString(), QString(), filter());
}

QString DialogDesignerHost::saveFileName(QWidget *parent, const QString &current)
{
    QueltFileDialog dialog(parent, QString(), current, filter());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A typed name without an extension gets .fr3 appended.
    dialog.setDefaultSuffix(QStringLiteral("fr3"));
    // Cancel, or acceptance with no file, gives an empty name, as callers of DesignerHost expect.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

DesignerHost::SaveAnswer DialogDesignerHost::askSaveChanges(QWidget *parent, const QString &documentName)
{
    switch (QMessageBox::question(parent, title(), ReportTexts::text(ReportTexts::SaveChanges).arg(documentName),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        return SaveAnswer::Save;
    case QMessageBox::Discard:
        return SaveAnswer::Discard;
    // Any other result, such as closing the box, counts as Cancel.
    default:
        return SaveAnswer::Cancel;
    }
}

bool DialogDesignerHost::pageSetup(QWidget *parent, ReportPage &page)
{
    PageSetupDialog dialog(page, parent);
    // The page is written only on OK, so cancelling leaves it untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.apply(page);
    return true;
}

void DialogDesignerHost::preview(QWidget *parent, Report &report)
{
    ReportPreviewDialog::showReport(report, parent);
}

void DialogDesignerHost::showError(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, title(), message);
}

std::unique_ptr<ReportProgress> DialogDesignerHost::loadProgress(QWidget *parent)
{
    return std::make_unique<ReportProgressDialog>(parent, tx(ReadingTemplate));
}

DialogDesignerHost &DialogDesignerHost::instance()
{
    // Created on the first call and shared by every later one.
    static DialogDesignerHost host;
    return host;
}

} // namespace quelt::report
