/*
 * Base for the tool's OK/Cancel dialogs. done() intercepts every accepting close, from the OK
 * button or a call to accept(), and asks the subclass's FormCloseQuery first. buttonRow and
 * headingPanel build the shared widgets that subclasses place in their own layouts.
 */
#include "CheckedDialog.h"

#include "core/texts/TextCatalogue.h"
#include "widgets/NamedWidget.h"
#include "widgets/OkCancelRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quelt::tool {

CheckedDialog::CheckedDialog(MessageSink &messages, QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
}

void CheckedDialog::done(int result)
{
    // Only Accepted is checked; Cancel, Escape and the close box all arrive as Rejected and go
    // straight through. Returning without calling the base class leaves the dialog open.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

QHBoxLayout *CheckedDialog::buttonRow(QPushButton *&btnCancel, QPushButton *&btnOK, const char *okName)
{
    QHBoxLayout *row = okCancelRow(this, btnOK, okName, btnCancel, OkPlace::AfterCancel);
    // Not auto-default, so Cancel does not take over the Enter key when it has the focus; OK stays
    // the default button.
    btnCancel->setAutoDefault(false);
    btnCancel->setText(tx(33));
    btnOK->setText(tx(34));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    return row;
}

QLabel *CheckedDialog::headingPanel(const QString &text)
{
    auto *heading = named(new QLabel(text, this), "pnlTop");
    heading->setAlignment(Qt::AlignCenter);
    heading->setFrameShape(QFrame::StyledPanel);
    heading->setMinimumHeight(28);
    return heading;
}

} // namespace quelt::tool
