#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace quelt::tool {

// The About box (frmAbout): a heading, the tool's picture and a Close button.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget *parent = nullptr);

    QLabel *pnlTop = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *btnClose = nullptr;
};

} // namespace quelt::tool
