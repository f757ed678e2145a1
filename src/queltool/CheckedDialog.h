#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace quelt {
class MessageSink;
}

namespace quelt::tool {

// A fixed-size dialog with Cancel and OK whose entries are checked when it closes with OK:
// a failed check keeps it open with everything typed. Cancel and the close box check nothing.
class CheckedDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CheckedDialog(MessageSink &messages, QWidget *parent = nullptr);

    void done(int result) override;

protected:
    // Runs when the dialog is closing with OK; false keeps it open.
    virtual bool FormCloseQuery() = 0;

    // Makes btnCancel (text 33) and the OK button (text 34, the default, named okName) in a row at the right.
    QHBoxLayout *buttonRow(QPushButton *&btnCancel, QPushButton *&btnOK, const char *okName);
    // The framed heading pnlTop across the top, its text centred.
    QLabel *headingPanel(const QString &text);

    // Where the checks show their errors.
    MessageSink &m_messages;
};

} // namespace quelt::tool
