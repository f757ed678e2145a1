/*
 * A modal message window that ends with a modal result: closing it from the title bar gives
 * mrCancel, Esc clicks the cancel button, and Help emits the stored help context and file.
 */
#include "TMessageForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace quelt {

TMessageForm::TMessageForm(QWidget *owner)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
{
    setFont(QApplication::font("QMessageBox"));
}

void TMessageForm::closeWith(int modalResult)
{
    // A result of mrNone keeps the modal loop running.
    if (modalResult != mrNone)
        done(modalResult);
}

void TMessageForm::helpButtonClick()
{
    Q_EMIT helpRequested(m_helpContext, m_helpFile);
}

void TMessageForm::reject()
{
    // Reached by closing the window: a modal form closed that way answers mrCancel.
    done(mrCancel);
}

void TMessageForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Without a cancel button, Esc is swallowed here rather than reaching QDialog, which would
        // reject the dialog.
        if (m_cancelButton)
            m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quelt
