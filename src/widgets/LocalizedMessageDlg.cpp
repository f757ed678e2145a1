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

namespace quelt {

namespace {

// Caption widths measured so far, one per button kind; the language is fixed for a run.
std::array<int, MessageDialogTables::ButtonKindCount> rememberedButtonWidths{};

// a * b / c rounded to the nearest integer.
int mulDiv(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    return static_cast<int>((p + c / 2) / c);
}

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

int kindBit(int kind)
{
    return 1 << kind;
}

QRect screenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TMessageForm *CreateLocalizedMessageDialog(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int language)
{
    language = MessageDialogTables::tableLanguage(language);
    auto *form = new TMessageForm();
    form->setLayoutDirection(QApplication::layoutDirection());
    const QFontMetrics fm(form->font());

    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int avgW = fm.horizontalAdvance(alphabet) / 52;
    const int avgH = fm.height();
    const int horzMargin = mulDiv(8, avgW, 4);
    const int vertMargin = mulDiv(8, avgH, 8);
    const int horzSpacing = mulDiv(10, avgW, 4);
    const int vertSpacing = mulDiv(10, avgH, 8);
    const int minButtonWidth = mulDiv(50, avgW, 4);
    const int buttonHeight = mulDiv(14, avgH, 8);
    const int buttonSpacing = mulDiv(4, avgW, 4);

    int buttonWidth = minButtonWidth;
    int buttonCount = 0;
    for (int kind = 0; kind < MessageDialogTables::ButtonKindCount; ++kind) {
        if (!(buttons & kindBit(kind)))
            continue;
        ++buttonCount;
        if (rememberedButtonWidths[kind] == 0) {
            const QString caption = MessageDialogTables::buttonCaption(kind, language);
            rememberedButtonWidths[kind] = fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, caption).width() + 8;
        }
        buttonWidth = std::max(buttonWidth, rememberedButtonWidths[kind]);
    }

    const QRect screen = screenGeometry();
    const QRect textRect = fm.boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, msg);
    const int textW = textRect.width();
    const int textH = textRect.height();

    const bool hasIcon = type != MsgDlgType::mtCustom;
    const int blockW = hasIcon ? textW + 32 + horzSpacing : textW;
    const int blockH = hasIcon ? std::max(textH, 32) : textH;
    const int rowW = buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;
    const int clientW = std::max(blockW, rowW) + 2 * horzMargin;
    const int clientH = blockH + buttonHeight + vertSpacing + 2 * vertMargin;
    form->setFixedSize(clientW, clientH);
    form->move(screen.width() / 2 - clientW / 2, screen.height() / 2 - clientH / 2);

    form->setWindowTitle(type == MsgDlgType::mtCustom ? QApplication::applicationDisplayName()
                                                      : MessageDialogTables::title(type, language));

    if (hasIcon) {
        auto *image = new QLabel(form);
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(iconOf(type), nullptr, form).pixmap(32, 32));
        image->setGeometry(horzMargin, vertMargin, 32, 32);
    }

    auto *message = new QLabel(msg, form);
    message->setObjectName(QStringLiteral("Message"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    int messageLeft = blockW - textW + horzMargin;
    if (form->layoutDirection() == Qt::RightToLeft)
        messageLeft = clientW - messageLeft - textW;
    message->setGeometry(messageLeft, vertMargin, textW, textH);

    int defaultKind = -1;
    for (int kind : {2 /*OK*/, 0 /*Yes*/, 5 /*Retry*/})
        if (buttons & kindBit(kind)) {
            defaultKind = kind;
            break;
        }
    int cancelKind = -1;
    for (int kind : {3 /*Cancel*/, 1 /*No*/, 2 /*OK*/})
        if (buttons & kindBit(kind)) {
            cancelKind = kind;
            break;
        }

    int left = (clientW - rowW) / 2;
    const int top = blockH + vertMargin + vertSpacing;
    for (int kind = 0; kind < MessageDialogTables::ButtonKindCount; ++kind) {
        if (!(buttons & kindBit(kind)))
            continue;
        auto *button = new QPushButton(MessageDialogTables::buttonCaption(kind, language), form);
        button->setObjectName(MessageDialogTables::buttonName(kind));
        button->setGeometry(left, top, buttonWidth, buttonHeight);
        button->setAutoDefault(false);
        const int result = MessageDialogTables::buttonResult(kind);
        if (kind == 10)
            QObject::connect(button, &QPushButton::clicked, form, &TMessageForm::helpButtonClick);
        else
            QObject::connect(button, &QPushButton::clicked, form, [form, result] { form->closeWith(result); });
        if (kind == defaultKind) {
            button->setDefault(true);
            button->setFocus();
        }
        if (kind == cancelKind)
            form->setCancelButton(button);
        left += buttonWidth + buttonSpacing;
    }
    return form;
}

int LocalizedMessageDlgPos(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int x, int y,
                           const QString &helpFileName, int language)
{
    TMessageForm *form = CreateLocalizedMessageDialog(msg, type, buttons, language);
    form->setHelpContext(helpCtx);
    form->setHelpFile(helpFileName);
    if (x >= 0)
        form->move(x, form->y());
    if (y >= 0)
        form->move(form->x(), y);
    int result = mrCancel;
    try {
        result = form->exec();
    } catch (...) {
        delete form;
        throw;
    }
    delete form;
    return result;
}

int LocalizedMessageDlg(const QString &msg, MsgDlgType type, MsgDlgButtons buttons, int helpCtx, int language)
{
    return LocalizedMessageDlgPos(msg, type, buttons, helpCtx, -1, -1, QString(), language);
}

} // namespace quelt
