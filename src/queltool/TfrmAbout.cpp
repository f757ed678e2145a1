/*
 * Builds the About box in code: a bold heading at 1.6 times the default font size, the tool
 * picture and a right-aligned Close button. The dialog is then frozen at the size its layout asks
 * for.
 */
#include "TfrmAbout.h"

#include "ToolIcon.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt::tool {

TfrmAbout::TfrmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(tx(161));

    pnlTop = named(new QLabel(tx(162), this), "pnlTop");
    pnlTop->setAlignment(Qt::AlignCenter);
    QFont big = pnlTop->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    pnlTop->setFont(big);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    // The picture is rendered at 280 by 160 pixels, which sets the label's size hint and so helps
    // fix the dialog's width.
    Image1->setPixmap(aboutPicture(QSize(280, 160)));

    btnClose = named(new QPushButton(tx(37), this), "btnClose");
    btnClose->setDefault(true);
    // Close accepts, but the caller runs exec and ignores the result, so Accepted or Rejected
    // makes no difference here.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(Image1);
    layout->addLayout(buttons);
    // Fixed to the layout's sizeHint only after every widget is in place; fixing it earlier would
    // freeze a smaller size.
    setFixedSize(sizeHint());
}

} // namespace quelt::tool
