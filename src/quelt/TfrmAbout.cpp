/*
 * Builds the fixed-size About box in code and fills its texts from the text catalogue and the
 * program's version values. The constructor lays out the heading, picture and logo, the three info
 * labels and a centred Close button, then calls FormCreate to set every text; versionLine joins
 * the version parts for the last line.
 */
#include "TfrmAbout.h"

#include "ProgramValues.h"
#include "QueltPictures.h"
#include "core/texts/TextCatalogue.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt {

TfrmAbout::TfrmAbout(const ProgramValues &values, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    pnlTop = new QLabel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFixedHeight(36);
    pnlTop->setAlignment(Qt::AlignCenter);
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlTop->setLineWidth(2);
    QFont headingFont = pnlTop->font();
    headingFont.setPixelSize(16);
    headingFont.setBold(true);
    pnlTop->setFont(headingFont);
    layout->addWidget(pnlTop);

    auto *picturePanel = new QFrame(this);
    picturePanel->setObjectName(QStringLiteral("pnlPicture"));
    auto *pictureLayout = new QVBoxLayout(picturePanel);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(picturePanel);
    Image1->setObjectName(QStringLiteral("Image1"));
    // 328 is the box's fixed width 336 less the 4-pixel margin on each side, so the picture spans
    // the box; the pixmap is asked for at the same size so it is not scaled by the label.
    Image1->setFixedSize(328, 240);
    Image1->setPixmap(QueltPictures::aboutPicture(QSize(328, 240)));
    pictureLayout->addWidget(Image1, 0, Qt::AlignHCenter);
    AdvPicture1 = new QLabel(picturePanel);
    AdvPicture1->setObjectName(QStringLiteral("AdvPicture1"));
    AdvPicture1->setFixedSize(220, 30);
    AdvPicture1->setPixmap(QueltPictures::logo(QSize(220, 30)));
    pictureLayout->addWidget(AdvPicture1, 0, Qt::AlignHCenter);
    layout->addWidget(picturePanel);

    auto *infoPanel = new QFrame(this);
    infoPanel->setObjectName(QStringLiteral("pnlInfo"));
    infoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *infoLayout = new QVBoxLayout(infoPanel);
    lblTitle = new QLabel(infoPanel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblCopyright = new QLabel(infoPanel);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblVersion = new QLabel(infoPanel);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    for (QLabel *label : {lblTitle, lblCopyright, lblVersion}) {
        label->setAlignment(Qt::AlignCenter);
        infoLayout->addWidget(label);
    }
    // The info panel takes the height the other parts leave in the fixed 482-pixel box.
    layout->addWidget(infoPanel, 1);

    auto *bottomBar = new QFrame(this);
    bottomBar->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottomLayout = new QHBoxLayout(bottomBar);
    bottomLayout->setContentsMargins(0, 4, 0, 4);
    btnClose = new QPushButton(bottomBar);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // As the default button it also answers Enter; the stretches on both sides centre it in the
    // bar.
    btnClose->setDefault(true);
    bottomLayout->addStretch();
    bottomLayout->addWidget(btnClose);
    bottomLayout->addStretch();
    layout->addWidget(bottomBar);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Fixed after the layout is complete, so the box cannot be resized.
    setFixedSize(336, 482);
    FormCreate(values);
}

QString TfrmAbout::versionLine(const QString &versionText, const QString &buildText)
{
    return tx(82) + QLatin1Char(' ') + versionText + QLatin1Char('.') + buildText;
}

// Called last in the constructor, once every label and the button exist.
void TfrmAbout::FormCreate(const ProgramValues &values)
{
    setWindowTitle(tx(80));
    btnClose->setText(tx(37));
    pnlTop->setText(tx(81));
    lblTitle->setText(tx(26));
    lblCopyright->setText(tx(27));
    lblVersion->setText(versionLine(values.versionText, values.buildText));
}

} // namespace quelt
