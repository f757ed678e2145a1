/*
 * Builds the print-preview dialog: a tool bar holding a Print tool button and a close button,
 * above a white page whose label stretches a given picture to fill it. The dialog opens maximised.
 * setPicture only replaces the label's pixmap. The Print button only emits ToolButton1Click, so
 * printing is done by whatever is connected to that signal.
 */
#include "TfrmPreview.h"

#include "core/texts/TextCatalogue.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelt {

namespace {

// Uses the desktop theme's print icon when there is one; otherwise it draws a 24 by 24 printer on
// a transparent pixmap, so the button is never blank.
QIcon printerIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("document-print"));
    if (!themed.isNull())
        return themed;
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 2.5, 10, 7)); // paper in
    p.setBrush(QColor(170, 175, 185));
    p.drawRoundedRect(QRectF(2.5, 9, 19, 9), 2, 2); // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 14, 10, 7.5)); // paper out
    return QIcon(pixmap);
}

} // namespace

TfrmPreview::TfrmPreview(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreview"));
    // Removes the title bar's context-help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setIcon(printerIcon());
    ToolButton1->setToolTip(QStringLiteral("Print"));
    ToolBar1->addWidget(ToolButton1);
    Button1 = new QPushButton(ToolBar1);
    Button1->setObjectName(QStringLiteral("Button1"));
    ToolBar1->addWidget(Button1);
    layout->addWidget(ToolBar1);

    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlPreview"));
    page->setAutoFillBackground(true);
    QPalette white = page->palette();
    white.setColor(QPalette::Window, Qt::white);
    page->setPalette(white);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    Imagepreview = new QLabel(page);
    Imagepreview->setObjectName(QStringLiteral("Imagepreview"));
    // Scaled contents and Ignored size policies let the label grow and shrink with the window
    // instead of forcing the window to the picture's size. The picture is stretched to the label,
    // not kept in proportion.
    Imagepreview->setScaledContents(true);
    Imagepreview->setMinimumSize(1, 1);
    Imagepreview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    pageLayout->addWidget(Imagepreview);
    layout->addWidget(page, 1);

    connect(ToolButton1, &QToolButton::clicked, this, &TfrmPreview::ToolButton1Click);
    // Close only closes the dialog; it sets no result.
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);

    setWindowState(windowState() | Qt::WindowMaximized);
    FormCreate();
}

void TfrmPreview::setPicture(const QPixmap &picture)
{
    Imagepreview->setPixmap(picture);
}

// Fills the title and the close button from the text catalogue. The tool button keeps its fixed
// tooltip.
void TfrmPreview::FormCreate()
{
    setWindowTitle(tx(241));
    Button1->setText(tx(37));
}

} // namespace quelt
