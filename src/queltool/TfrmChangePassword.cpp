/*
 * Builds the password change dialog and checks it on OK. While typing, both edits take only
 * password characters, upper-case all input and stop at the maximum length. Pasted text skips the
 * key filter, so FormCloseQuery applies the rules again to both whole entries. Only when they pass
 * is the confirmation written through PasswordStore. Any failure shows a message and keeps the
 * dialog open with both entries as typed.
 */
#include "TfrmChangePassword.h"

#include "FilteredLineEdit.h"
#include "core/common/MessageSink.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/core/PasswordRules.h"
#include "queltool/core/PasswordStore.h"
#include "queltool/core/ToolTexts.h"
#include "widgets/NamedWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt::tool {

namespace {

FilteredLineEdit *passwordEdit(QWidget *parent, const char *name)
{
    // Both edits share these settings, so the two entries are limited and transformed the same way
    // before they are compared.
    auto *edit = named(new FilteredLineEdit(parent), name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setUpperCase(true);
    // The maximum length also cuts pasted text, so an over-long paste is shortened rather than
    // refused.
    edit->setMaxLength(PasswordRules::MaxPasswordLength);
    edit->setKeyFilter(&PasswordRules::isPasswordCharacter);
    return edit;
}

QLabel *rangeLabel(QWidget *parent)
{
    // The range shown is literal text and does not follow PasswordRules::MaxPasswordLength.
    auto *label = new QLabel(QStringLiteral("5..20"), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TfrmChangePassword::TfrmChangePassword(MessageSink &messages, QWidget *parent)
    : CheckedDialog(messages, parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));

    // The heading shows the allowed character ranges as plain text.
    QLabel *heading = headingPanel(QStringLiteral("0..9, A..Z, a..z"));

    lblNewPassword = named(new QLabel(this), "lblNewPassword");
    lblConfirmPassword = named(new QLabel(this), "lblConfirmPassword");
    ebNewPassword = passwordEdit(this, "ebNewPassword");
    ebConfirmPassword = passwordEdit(this, "ebConfirmPassword");
    lblNewPassword->setBuddy(ebNewPassword);
    lblConfirmPassword->setBuddy(ebConfirmPassword);

    auto *grid = new QGridLayout;
    grid->addWidget(lblNewPassword, 0, 0);
    grid->addWidget(rangeLabel(this), 0, 1);
    // Each edit spans both columns, under its label and the range text.
    grid->addWidget(ebNewPassword, 1, 0, 1, 2);
    grid->addWidget(lblConfirmPassword, 2, 0);
    grid->addWidget(rangeLabel(this), 2, 1);
    grid->addWidget(ebConfirmPassword, 3, 0, 1, 2);
    QHBoxLayout *buttons = buttonRow(btnCancel, btnOK, "btnOK");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // FormCreate sets the texts before the size is fixed, so the height from sizeHint counts the
    // labels' real text.
    FormCreate();
    // The width is fixed at 300; only the height follows the layout.
    setFixedSize(300, sizeHint().height());
    ebNewPassword->setFocus();
}

void TfrmChangePassword::FormCreate()
{
    setWindowTitle(tx(173));
    lblNewPassword->setText(tx(174));
    lblConfirmPassword->setText(tx(175));
}

bool TfrmChangePassword::FormCloseQuery()
{
    // Every case either returns or breaks, so only Check::Ok reaches the store below.
    switch (PasswordRules::checkNewPassword(ebNewPassword->text(), ebConfirmPassword->text())) {
    case PasswordRules::Check::Ok:
        break;
    case PasswordRules::Check::TooShortOrDifferent:
        m_messages.error(tx(ToolTexts::PasswordTooShortOrDifferent) + QLatin1Char('\n')
                         + tx(ToolTexts::PasswordTooShortOrDifferentLine2));
        return false;
    case PasswordRules::Check::NotAllowed:
        m_messages.error(tx(ToolTexts::PasswordCharacters));
        return false;
    }
    // A missing key is a failure too: the password would silently stay as it was.
    if (PasswordStore::store(ebConfirmPassword->text()) != PasswordStore::Result::Stored) {
        // Storing happens inside the close check, so a failed store keeps the dialog open with
        // both entries for another try.
        m_messages.error(tx(ToolTexts::PasswordNotStored));
        return false;
    }
    return true;
}

} // namespace quelt::tool
