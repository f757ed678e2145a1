#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace quelt {

// A folder browser placed on a form like the platform's file dialogs: configured through its
// properties, shown by Execute(), which returns whether the user chose a folder of the file system
// and leaves the chosen path in Directory.
//
//   TFolderDialog browse(this);
//   browse.setDirectory(AppPath::get());
//   if (browse.Execute())
//       use(browse.Directory());
//
// The browser itself is a chooser function: the platform's folder dialog by default; tests give
// their own.
class TFolderDialog : public QObject
{
    Q_OBJECT

public:
    enum TOptions : unsigned short {
        fdoBrowseForComputer = 1 << 0,
        fdoBrowseForPrinter = 1 << 1,
        fdoDontgoBelowDomain = 1 << 2,
        fdoReturnFSAncestors = 1 << 3,
        fdoReturnOnlyFSDirs = 1 << 4,
        fdoStatusText = 1 << 5,
        fdoNewDialogStyle = 1 << 6,
        fdoNoNewFolderButton = 1 << 7,
        fdoEditBox = 1 << 8,
    };
    using TFolderOptions = unsigned short;

    enum TDialogPosition {
        fdpDefault,
        fdpScreenCenter,
        fdpXY
    };

    // Shows a browser for the request and returns the chosen path, or nothing when the user
    // cancelled.
    struct Request
    {
        QWidget *owner = nullptr;
        QString caption;
        QString title;
        QString directory;
        TFolderOptions options = 0;
        TDialogPosition position = fdpDefault;
        QPoint xy;
    };
    using Chooser = std::function<std::optional<QString>(const Request &request)>;

    explicit TFolderDialog(QObject *owner = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    QString Title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString Directory() const { return m_directory; }
    void setDirectory(const QString &directory) { m_directory = directory; }
    int ImageIndex() const { return m_imageIndex; }
    TFolderOptions Options() const { return m_options; }
    void setOptions(TFolderOptions options) { m_options = options; }
    TDialogPosition DialogPosition() const { return m_position; }
    void setDialogPosition(TDialogPosition position) { m_position = position; }
    int DialogX() const { return m_x; }
    void setDialogX(int x) { m_x = x; }
    int DialogY() const { return m_y; }
    void setDialogY(int y) { m_y = y; }
    // "1.1.0.1"; writing is accepted and changes nothing.
    QString Version() const;
    void setVersion(const QString &) {}

    // Opens the browser on Directory (the process's current folder when Directory is no existing
    // folder). True when a folder of the file system was chosen: Directory then holds its path
    // in the platform's own form, without a trailing separator except for a root.
    bool Execute();

    static bool IsDirectory(const QString &path);

    // Where the browser window goes: its current place for fdpDefault, the middle of the desktop
    // for fdpScreenCenter, DialogX and DialogY (negative values as 0) for fdpXY.
    static QPoint windowPosition(TDialogPosition position, QPoint xy, const QRect &desktop, QSize window,
                                 QPoint current);

    void setChooser(Chooser chooser);
    // The platform's folder dialog.
    static std::optional<QString> platformChooser(const Request &request);

private:
    QString m_caption;
    QString m_title;
    QString m_directory;
    int m_imageIndex = 0;
    TFolderOptions m_options = fdoNewDialogStyle;
    TDialogPosition m_position = fdpDefault;
    int m_x = 0;
    int m_y = 0;
    Chooser m_chooser;
};

} // namespace quelt
