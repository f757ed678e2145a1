#pragma once

#include <QFileDialog>

namespace quelt {

// Every file dialog of the programs: Qt's own dialog (a native one runs inside this process too,
// and takes no icon provider) with the NameOnlyIconProvider, so that listing the folder that holds
// the SQLite database never opens one of its files (see NameOnlyIconProvider).
//
//   QueltFileDialog dialog(this, caption, folder, filter);
//   dialog.setAcceptMode(QFileDialog::AcceptSave);
//   if (dialog.exec() == QDialog::Accepted) ...
//
// The dialog is built on an empty folder and moved to its own once the provider is in place: Qt's
// constructor starts listing its folder at once, with the default provider.
class QueltFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    // An empty directory opens the folder of the last dialog accepted, else the current folder.
    explicit QueltFileDialog(QWidget *parent = nullptr, const QString &caption = QString(),
                             const QString &directory = QString(), const QString &filter = QString());

    // Whether a dialog is set up as above (what the tests check on each dialog).
    static bool isSafe(const QFileDialog &dialog);

    // QFileDialog::getOpenFileName, on this dialog.
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                   const QString &filter);

    void accept() override;

private:
    static QString &lastFolder();
};

} // namespace quelt
