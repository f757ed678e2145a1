/*
 * Builds and runs a fixed-size message dialog laid out by hand. Margins and button sizes come from
 * dialog units of the form's font, the message wraps at half the screen's width beside a standard
 * icon, and a centred row of equally wide buttons takes its captions and results from
 * MessageDialogTables. CreateLocalizedMessageDialog only builds the form; LocalizedMessageDlgPos
 * places it, runs it modally and deletes it.
 */
#include "LocalizedMessageDlg.h"

#include "TMessageForm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>
#include <optional>
#include <QScopeGuard>

namespace quelt {

namespace {

// Caption widths measured so far, one per button kind; the language is fixed for a run.
std::array<int, ButtonKindCount> rememberedButtonWidths{};

constexpr int IconSize = 32;

// a * b / c rounded to the nearest integer.
int mulDiv(int a, int b, int c)
{
    // The product is computed in 64 bits so it cannot overflow int, and adding c/2 rounds half up
    // for positive values: mulDiv(10, 7, 4) = (70 + 2) / 4 = 18.
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + c / 2) / c);
}

// The dialog's margins, spacings and button size, in dialog units of the font's average
// character (a quarter of its width, an eighth of its height).
struct DialogMetrics
{
    explicit DialogMetrics(const QFontMetrics &fm)
    {
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const int avgW = fm.horizontalAdvance(alphabet) / 52;
        const int avgH = fm.height();
        // Example with avgW 7 and avgH 16: horzMargin 14, vertMargin 16, horzSpacing 18,
        // vertSpacing 20, minButtonWidth 88, buttonHeight 28, buttonSpacing 7.
        horzMargin = mulDiv(8, avgW, 4);
        vertMargin = mulDiv(8, avgH, 8);
        horzSpacing = mulDiv(10, avgW, 4);
        vertSpacing = mulDiv(10, avgH, 8);
        minButtonWidth = mulDiv(50, avgW, 4);
        buttonHeight = mulDiv(14, avgH, 8);
        buttonSpacing = mulDiv(4, avgW, 4);
    }

    int horzMargin;
    int vertMargin;
    int horzSpacing;
    int vertSpacing;
    int minButtonWidth;
    int buttonHeight;
    int buttonSpacing;
};

QStyle::StandardPixmap iconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case MsgDlgType::mtError:
        return QStyle::SP_MessageBoxCritical;
    case MsgDlgType::mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case MsgDlgType::mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MsgDlgType::mtCustom:
        break;
    }
    return QStyle::SP_CustomBase;
}

QRect screenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024x768 area is assumed, so wrapping and centring still have
    // sizes to work with.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The kinds of the button set, in the order they are shown.
QList<ButtonKind> kindsOf(MsgDlgButtons buttons)
{
    QList<ButtonKind> kinds;
    // Walks every kind in enum order, so buttons appear in ButtonKind order whatever order the
    // flags were combined in.
    for (int k = 0; k < ButtonKindCount; ++k) {
        const auto kind = static_cast<ButtonKind>(k);
        if (buttons & buttonBit(kind))
            kinds << kind;
    }
    return kinds;
}

// The first kind of the preference list that the button set has.
std::optional<ButtonKind> firstPresent(MsgDlgButtons buttons, std::initializer_list<ButtonKind> preference)
{
    for (ButtonKind kind : preference)
        if (buttons & buttonBit(kind))
            return kind;
    return std::nullopt;
}

// Every button is as wide as the widest caption among them, and at least the minimum.
int commonButtonWidth(const QList<ButtonKind> &kinds, const QFontMetrics &fm, int language, int minimum)
{
    int width = minimum;
    for (ButtonKind kind : kinds) {
        int &remembered = rememberedButtonWidths[static_cast<int>(kind)];
        // Zero means not yet measured; a measurement, once taken, is kept for every later dialog
        // of the run.
        if (remembered == 0) {
            const QString caption = MessageDialogTables::buttonCaption(kind, language);
            // The mnemonic-aware measurement leaves out the & marker, and 8 pixels are added as
            // padding.
            remembered = fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, caption).width() + 8;
        }
        width = std::max(width, remembered);
    }
    return width;
}

void addIcon(TMessageForm *form, MsgDlgType type, const DialogMetrics &m)
{
    auto *image = new QLabel(form);
    image->setObjectName(QStringLiteral("Image"));
    image->setPixmap(form->style()->standardIcon(iconOf(type), nullptr, form).pixmap(IconSize, IconSize));
    image->setGeometry(m.horzMargin, m.vertMargin, IconSize, IconSize);
}

QPushButton *addButton(TMessageForm *form, ButtonKind kind, int language, const QRect &geometry)
{
    auto *button = new QPushButton(MessageDialogTables::buttonCaption(kind, language), form);
    button->setObjectName(MessageDialogTables::buttonName(kind));
    button->setGeometry(geometry);
    // Without auto-default, moving focus to another button does not make it answer Enter; only the
    // default chosen by the caller does.
    button->setAutoDefault(false);
    // Help goes to the form's help handler rather than closing the dialog with a result.
    if (kind == ButtonKind::Help) {
        QObject::connect(button, &QPushButton::clicked, form, &TMessageForm::helpButtonClick);
        return button;
    }
    const int result = MessageDialogTables::buttonResult(kind);
    QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->closeWith(result); });
    return button;
}

} // namespace

TMessageForm *CreateLocalizedMessageDialog(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int language)
{
    // Out-of-range languages become 0 once here, so every table lookup below uses the same row.
    language = MessageDialogTables::tableLanguage(language);
    auto *form = new TMessageForm();
    form->setLayoutDirection(QApplication::layoutDirection());
    const QFontMetrics fm(form->font());
    const DialogMetrics m(fm);

    const QList<ButtonKind> kinds = kindsOf(buttons);
    const int buttonWidth = commonButtonWidth(kinds, fm, language, m.minButtonWidth);
    const int buttonCount = int(kinds.size());

    // The message wraps at half the screen's width; the icon stands to its left.
    const QRect screen = screenGeometry();
    // With height 0 and word wrap, boundingRect reports the wrapped height; for short text the
    // width can be less than half the screen.
    const QRect textRect
        = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, msg);
    const int textW = textRect.width();
    const int textH = textRect.height();
    const bool hasIcon = type != MsgDlgType::mtCustom;
    // Example: text 300 wide, icon 32 and spacing 18 give a block 350 wide.
    const int blockW = hasIcon ? textW + IconSize + m.horzSpacing : textW;
    const int blockH = hasIcon ? std::max(textH, IconSize) : textH;
    // Example: two buttons 88 wide with spacing 7 give a row 183 wide; no buttons give 0.
    const int rowW = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * m.buttonSpacing : 0;
    // The wider of the message block and the button row, plus both margins: with the figures
    // above, 350 + 2 * 14 = 378.
    const int clientW = std::max(blockW, rowW) + 2 * m.horzMargin;
    const int clientH = blockH + m.buttonHeight + m.vertSpacing + 2 * m.vertMargin;
    form->setFixedSize(clientW, clientH);
    form->move(screen.width() / 2 - clientW / 2, screen.height() / 2 - clientH / 2);

    form->setWindowTitle(type == MsgDlgType::mtCustom ? QApplication::applicationDisplayName()
                                                      : MessageDialogTables::title(type, language));
    if (hasIcon)
        addIcon(form, type, m);

    auto *message = new QLabel(msg, form);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    // The message starts to the right of the icon: 350 - 300 + 14 = 64; without an icon it starts
    // at the margin.
    int messageLeft = blockW - textW + m.horzMargin;
    // Mirrored for right-to-left layouts: with the figures above, 378 - 64 - 300 = 14.
    if (form->layoutDirection() == Qt::RightToLeft)
        messageLeft = clientW - messageLeft - textW;
    message->setGeometry(messageLeft, m.vertMargin, textW, textH);

    // Enter answers OK, Yes or Retry; Esc answers Cancel, No or OK, whichever comes first.
    const std::optional<ButtonKind> defaultKind
        = firstPresent(buttons, {ButtonKind::OK, ButtonKind::Yes, ButtonKind::Retry});
    // OK is in both lists, so a dialog whose only button is OK answers both Enter and Esc with it.
    const std::optional<ButtonKind> cancelKind
        = firstPresent(buttons, {ButtonKind::Cancel, ButtonKind::No, ButtonKind::OK});

    // Centres the row: (378 - 183) / 2 = 97 with the figures above.
    int left = (clientW - rowW) / 2;
    const int top = blockH + m.vertMargin + m.vertSpacing;
    for (ButtonKind kind : kinds) {
        QPushButton *button = addButton(form, kind, language, QRect(left, top, buttonWidth, m.buttonHeight));
        if (kind == defaultKind) {
            button->setDefault(true);
            button->setFocus();
        }
        if (kind == cancelKind)
            form->setCancelButton(button);
        left += buttonWidth + m.buttonSpacing;
    }
    return form;
}

int LocalizedMessageDlgPos(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int x, int y,
                           const QString &helpFileName, int language)
{
    TMessageForm *form = CreateLocalizedMessageDialog(msg, type, buttons, language);
    form->setHelpContext(helpCtx);
    form->setHelpFile(helpFileName);
    // Each coordinate is applied on its own; a negative one keeps the centred value set by the
    // builder.
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    // The guard deletes the form when this function leaves, whether exec returned a result or
    // threw.
    const auto freeForm = qScopeGuard([form] { delete form; });
    return form->exec();
}

int LocalizedMessageDlg(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int language)
{
    // Passing -1 and -1 keeps the centred position, and no help file is attached.
    return LocalizedMessageDlgPos(msg, type, buttons, helpCtx, -1, -1, QString(), language);
}

} // namespace quelt
