#pragma once

#include "MessageDialogTables.h"

#include <QDialog>

class QPushButton;

namespace quelt {

// The localized message dialog's window: a fixed-size modal dialog with an icon, the message
// and a row of buttons. Esc answers with the cancel button when there is one; closing the
// window from its title bar gives mrCancel.
class TMessageForm : public QDialog
{
    Q_OBJECT

public:
    explicit TMessageForm(QWidget *owner = nullptr);

    void setHelpContext(int context) { m_helpContext = context; }
    int helpContext() const { return m_helpContext; }
    void setHelpFile(const QString &file) { m_helpFile = file; }
    QString helpFile() const { return m_helpFile; }

    void setCancelButton(QPushButton *button) { m_cancelButton = button; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    // Ends the modal loop with the given result unless it is mrNone.
    void closeWith(int modalResult);

Q_SIGNALS:
    // The Help button asks for the dialog's help context.
    void helpRequested(int context, const QString &helpFile);

public Q_SLOTS:
    void helpButtonClick();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_helpContext = 0;
    QString m_helpFile;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace quelt
