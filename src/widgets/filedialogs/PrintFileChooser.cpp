/*
 * Replaces the print dialog's file browse handler with one that opens a QueltFileDialog, writes
 * the chosen path back into the dialog's file name field and selects the print-to-file printer
 * entry.
 */
#include "PrintFileChooser.h"

#include "QueltFileDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>

namespace quelt {

void PrintFileChooser::install(QPrintDialog &dialog)
{
    // The names that the dialog's form gives its widgets.
    auto *browse = dialog.findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
    auto *fileName = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
    auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
    if (!browse || !fileName)
        return;
    // Qt's own handler is dropped first; otherwise both file dialogs would open on one click.
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(browse, &QAbstractButton::clicked, &dialog, [&dialog, fileName, printers] {
        QueltFileDialog chooser(&dialog, QPrintDialog::tr("Print To File ..."), fileName->text());
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        chooser.setOption(QFileDialog::DontConfirmOverwrite);
        // Cancelling leaves the field and the printer choice unchanged.
        if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
            return;
        fileName->setText(QDir::toNativeSeparators(chooser.selectedFiles().constFirst()));
        // Without the printer list, only the file name is filled in.
        if (printers && printers->count() > 0)
            printers->setCurrentIndex(printers->count() - 1); // the last entry prints to a file
    });
}

} // namespace quelt
