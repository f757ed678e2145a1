/*
 * Builds the rename dialog: a read-only field for the current serial number, a filtered field for
 * the new one, two red notes and the OK/Cancel row, then fills the texts from the catalogue. The
 * new field drops typed characters that PasswordRules::isSerialCharacter refuses and caps the
 * length at MaxSerialLength. Pasted text is caught by FormCloseQuery, which trims the entry,
 * writes the trimmed text back and reports a catalogue error when the check fails.
 */
#include "TfrmRenameSerialNumber.h"

#include "FilteredLineEdit.h"
#include "core/common/MessageSink.h"
#include "core/texts/TextCatalogue.h"
#include "queltool/core/PasswordRules.h"
#include "queltool/core/ToolTexts.h"
#include "widgets/NamedWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt::tool {

namespace {

// Makes a word-wrapped label whose text is drawn red through its palette's WindowText colour.
QLabel *redNote(QWidget *parent, const char *name)
{
    auto *label = named(new QLabel(parent), name);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

} // namespace

TfrmRenameSerialNumber::TfrmRenameSerialNumber(MessageSink &messages, QWidget *parent)
    : CheckedDialog(messages, parent)
{
    setObjectName(QStringLiteral("frmRenameSerialNumber"));

    QLabel *heading = headingPanel(QStringLiteral("0..9, A..Z, a..z, $ "));

    lblOldSerialNumber = named(new QLabel(this), "lblOldSerialNumber");
    ebOldSerialNumber = named(new QLineEdit(this), "ebOldSerialNumber");
    ebOldSerialNumber->setReadOnly(true);
    ebOldSerialNumber->setMaxLength(PasswordRules::MaxSerialLength);
    lblNewSerialNumber = named(new QLabel(this), "lblNewSerialNumber");
    ebNewSerialNumber = named(new FilteredLineEdit(this), "ebNewSerialNumber");
    ebNewSerialNumber->setMaxLength(PasswordRules::MaxSerialLength);
    ebNewSerialNumber->setKeyFilter(&PasswordRules::isSerialCharacter);
    lblNewSerialNumber->setBuddy(ebNewSerialNumber);
    lblText1 = redNote(this, "lblText1");
    lblText2 = redNote(this, "lblText2");

    QHBoxLayout *buttons = buttonRow(btnCancel, btnOk, "btnOk");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(lblOldSerialNumber);
    layout->addWidget(ebOldSerialNumber);
    layout->addWidget(lblNewSerialNumber);
    layout->addWidget(ebNewSerialNumber);
    layout->addWidget(lblText1);
    layout->addWidget(lblText2);
    layout->addLayout(buttons);

    // The texts are filled before the height is fixed, so the wrapped notes are part of the height
    // that is measured.
    FormCreate();
    setFixedWidth(340);
    // heightForWidth gives 0 or less when the layout's height does not depend on its width; the
    // size hint's height is used then.
    setFixedHeight(heightForWidth(340) > 0 ? heightForWidth(340) : sizeHint().height());
    ebNewSerialNumber->setFocus();
}

void TfrmRenameSerialNumber::FormCreate()
{
    setWindowTitle(tx(180));
    lblOldSerialNumber->setText(tx(181));
    lblNewSerialNumber->setText(tx(182));
    lblText1->setText(tx(183));
    lblText2->setText(tx(184));
}

bool TfrmRenameSerialNumber::FormCloseQuery()
{
    // The edit keeps the trimmed text whether the check passes or not, so after OK it holds
    // exactly the serial number that was checked.
    const QString trimmed = PasswordRules::trimmedSerial(ebNewSerialNumber->text());
    ebNewSerialNumber->setText(trimmed);
    switch (PasswordRules::checkNewSerial(trimmed)) {
    case PasswordRules::Check::Ok:
        return true;
    case PasswordRules::Check::TooShortOrDifferent:
        m_messages.error(tx(ToolTexts::SerialTooShort));
        return false;
    case PasswordRules::Check::NotAllowed:
        m_messages.error(tx(ToolTexts::SerialCharacters));
        return false;
    }
    // Reached only for a result outside the three cases above; the dialog then stays open.
    return false;
}

} // namespace quelt::tool
