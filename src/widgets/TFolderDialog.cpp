/*
 * Keeps the folder browser's settings as properties, packs them into a Request when Execute runs,
 * and hands that to a replaceable chooser function. Only a returned path that is an existing
 * folder is accepted, and it is stored back into Directory in native form. The default chooser is
 * Qt's directory-only file dialog, moved by windowPosition once it shows.
 */
#include "TFolderDialog.h"

#include <QDir>
#include "widgets/filedialogs/QueltFileDialog.h"
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quelt {

namespace {

// Its four bytes, from the highest, are the parts of the version text.
constexpr quint32 VersionNumber = 0x01010001;

// Walks up from the owner through its parents to the first widget, so a non-widget owner still
// gives the dialog a parent window; null when there is none.
QWidget *ownerWidget(QObject *owner)
{
    for (QObject *o = owner; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    }
    return nullptr;
}

// The folder as the platform writes it, with no trailing separator except for a root.
QString folderText(const QString &path)
{
    // Makes the path absolute and drops . and .., doubled separators and a trailing separator
    // before conversion; on Windows, C:/data/../tmp/ becomes C:\tmp.
    QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QDir::toNativeSeparators(clean);
}

} // namespace

TFolderDialog::TFolderDialog(QObject *owner)
    : QObject(owner)
    , m_directory(QDir::currentPath())
    , m_chooser(&TFolderDialog::platformChooser)
{
}

QString TFolderDialog::Version() const
{
    // Shifting by 24, 16, 8 and 0 and masking with 0xff takes the four bytes in turn.
    return QStringLiteral("%1.%2.%3.%4")
        .arg((VersionNumber >> 24) & 0xff)
        .arg((VersionNumber >> 16) & 0xff)
        .arg((VersionNumber >> 8) & 0xff)
        .arg(VersionNumber & 0xff);
}

bool TFolderDialog::IsDirectory(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

void TFolderDialog::setChooser(Chooser chooser)
{
    // An empty chooser falls back to platformChooser, so Execute always has a function to call.
    m_chooser = chooser ? std::move(chooser) : Chooser(&TFolderDialog::platformChooser);
}

bool TFolderDialog::Execute()
{
    // A Directory that is empty or no existing folder is replaced, so the browser opens on the
    // current folder instead.
    if (!IsDirectory(m_directory))
        m_directory = QDir::toNativeSeparators(QDir::currentPath());

    Request request;
    request.owner = ownerWidget(parent());
    request.caption = m_caption;
    request.title = m_title;
    request.directory = m_directory;
    request.options = m_options;
    request.position = m_position;
    request.xy = QPoint(m_x, m_y);

    std::optional<QString> chosen;
    try {
        chosen = m_chooser(request);
    } catch (const std::exception &) {
        // A browser that fails counts as cancelled, as the user sees no choice made.
        chosen.reset();
    }
    // Only a folder of the file system is a choice.
    if (!chosen || !IsDirectory(*chosen))
        return false;
    // The path is stored in its normalised native form, and ImageIndex is reset to 0 on each
    // success.
    m_directory = folderText(*chosen);
    m_imageIndex = 0;
    return true;
}

QPoint TFolderDialog::windowPosition(TDialogPosition position, QPoint xy, const QRect &desktop, QSize window,
                                     QPoint current)
{
    switch (position) {
    case fdpDefault:
        return current;
    case fdpScreenCenter:
        // Example: a desktop of 1920x1080 and a window of 400x300 give (760, 390).
        return QPoint(desktop.width() / 2 - window.width() / 2, desktop.height() / 2 - window.height() / 2);
    case fdpXY:
        return QPoint(qMax(0, xy.x()), qMax(0, xy.y()));
    }
    // Reached only for a value outside the three positions.
    return QPoint(0, 0);
}

std::optional<QString> TFolderDialog::platformChooser(const Request &request)
{
    QueltFileDialog dialog(request.owner);
    dialog.setFileMode(QFileDialog::Directory);
    // Directories only, in Qt's own dialog rather than the platform's native one; option bits
    // other than fdoNoNewFolderButton are not used here.
    QFileDialog::Options options = QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog;
    if (request.options & fdoNoNewFolderButton)
        options |= QFileDialog::ReadOnly;
    dialog.setOptions(options);
    dialog.setDirectory(request.directory);
    if (!request.caption.isEmpty())
        dialog.setWindowTitle(request.caption);
    if (!request.title.isEmpty())
        dialog.setLabelText(QFileDialog::LookIn, request.title);
    if (request.position != fdpDefault) {
        // Placed once the window has its size.
        QTimer::singleShot(0, &dialog, [&dialog, &request] {
            const QScreen *screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen();
            // virtualGeometry spans every screen of the virtual desktop; with no screen at all the
            // rectangle is empty.
            const QRect desktop = screen ? screen->virtualGeometry() : QRect();
            dialog.move(
                windowPosition(request.position, request.xy, desktop, dialog.frameGeometry().size(), dialog.pos()));
        });
    }
    // A rejected dialog or an empty selection counts as cancelled; otherwise the first selected
    // path goes back for Execute to check.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace quelt
