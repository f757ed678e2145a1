#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace quelt {

struct ProgramValues;

// The About box: heading, picture, logo, title, copyright and version, and a Close button that
// closes it with the result OK. Created, shown modally and freed by the About command.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(const ProgramValues &values, QWidget *parent = nullptr);

    // "Version 2.1.0.17": text 82, a blank, the version, a full stop and the build.
    static QString versionLine(const QString &versionText, const QString &buildText);

    QLabel *pnlTop = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *AdvPicture1 = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblCopyright = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void FormCreate(const ProgramValues &values);
};

} // namespace quelt
