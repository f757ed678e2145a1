#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;
class QToolBar;
class QToolButton;

namespace quelt {

// The print-preview window: a picture of the main window, stretched to the window inside white
// margins, with a Print button (which prints the main window itself) and a Close button.
class TfrmPreview : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPreview(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr;
    QPushButton *Button1 = nullptr;
    QLabel *Imagepreview = nullptr;

Q_SIGNALS:
    // The Print button: the main window runs its print command.
    void ToolButton1Click();

private:
    void FormCreate();
};

} // namespace quelt
