/*
 * Builds every file dialog as Qt's non-native dialog with the name-only icon provider, then moves
 * it from an empty startup folder to the requested one; an accepted dialog remembers its folder
 * for the next dialog opened without one.
 */
#include "QueltFileDialog.h"

#include "NameOnlyIconProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quelt {

namespace {

// An empty folder of this process, where each dialog starts (see the header).
QString emptyFolder()
{
    // Created once per process and removed when the process exits; if it cannot be created, an
    // empty path is passed instead.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quelt-dialog-XXXXXX"));
    return folder.isValid() ? folder.path() : QString();
}

} // namespace

QueltFileDialog::QueltFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter)
    : QFileDialog(parent, caption, emptyFolder(), filter)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setIconProvider(&NameOnlyIconProvider::instance());
    // The given path comes first, then the last accepted folder, then the working directory.
    const QString start = !directory.isEmpty() ? directory
        : !lastFolder().isEmpty()              ? lastFolder()
                                               : QDir::currentPath();
    // A file's path, as Qt's constructor takes it: its folder, with the file selected.
    const QFileInfo info(start);
    // A start path that does not exist also counts as a file: its parent folder opens with that
    // name preselected.
    if (info.isDir()) {
        setDirectory(start);
    } else {
        setDirectory(info.absolutePath());
        selectFile(info.fileName());
    }
    setHistory({});
}

bool QueltFileDialog::isSafe(const QFileDialog &dialog)
{
    // Both settings must hold, since a native dialog does not use the provider.
    return dialog.testOption(QFileDialog::DontUseNativeDialog)
        && dialog.iconProvider() == &NameOnlyIconProvider::instance();
}

QString QueltFileDialog::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                         const QString &filter)
{
    QueltFileDialog dialog(parent, caption, directory, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void QueltFileDialog::accept()
{
    lastFolder() = directory().absolutePath();
    QFileDialog::accept();
}

QString &QueltFileDialog::lastFolder()
{
    static QString folder;
    return folder;
}

} // namespace quelt
