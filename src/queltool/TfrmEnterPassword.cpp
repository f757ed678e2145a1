/*
 * Builds the administrator password prompt and tests the entry on OK against the AdminPassword it
 * was given. Only a reference is kept, so that object must outlive the dialog. A wrong entry is
 * cleared and refocused, so the user can type again at once.
 */
#include "TfrmEnterPassword.h"

#include "FilteredLineEdit.h"
#include "core/common/MessageSink.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/core/AdminPassword.h"
#include "queltool/core/ToolTexts.h"
#include "widgets/NamedWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt::tool {

TfrmEnterPassword::TfrmEnterPassword(const AdminPassword &adminPassword, MessageSink &messages, QWidget *parent)
    : CheckedDialog(messages, parent)
    , m_adminPassword(adminPassword)
{
    setObjectName(QStringLiteral("frmEnterPassword"));

    auto *heading = named(new QFrame(this), "pnlTop");
    heading->setFrameShape(QFrame::StyledPanel);
    // An empty framed strip 12 pixels high stands where the other dialogs put their heading text.
    heading->setFixedHeight(12);

    lblPassword = named(new QLabel(this), "lblPassword");
    ebPassword = named(new FilteredLineEdit(this), "ebPassword");
    ebPassword->setEchoMode(QLineEdit::Password);
    // No key filter or length limit is set here, so every typed character passes; only
    // upper-casing applies.
    ebPassword->setUpperCase(true);
    lblPassword->setBuddy(ebPassword);

    QHBoxLayout *buttons = buttonRow(btnCancel, btnOK, "btnOK");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lblPassword);
    layout->addWidget(ebPassword);
    layout->addLayout(buttons);

    FormCreate();
    setFixedSize(300, sizeHint().height());
    ebPassword->setFocus();
}

void TfrmEnterPassword::FormCreate()
{
    setWindowTitle(tx(178));
    lblPassword->setText(tx(179));
}

bool TfrmEnterPassword::FormCloseQuery()
{
    if (m_adminPassword.accepts(ebPassword->text()))
        return true;
    ebPassword->setFocus();
    // The entry is cleared, so the next try starts from an empty edit.
    ebPassword->clear();
    m_messages.error(tx(ToolTexts::WrongPassword));
    return false;
}

} // namespace quelt::tool
