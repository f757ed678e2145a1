#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;
class QRadioButton;
class QWidget;

namespace quelt {

// The controls both report dialogs build alike.
struct ReportDialogControls
{
    // A radio button with its object name, added to the parent's layout when it has one.
    static QRadioButton *radio(const QString &objectName, QWidget *parent);
    // btnPreview (the default button) and btnClose, right-aligned in a row; Close rejects the dialog.
    static QBoxLayout *previewAndClose(QDialog *dialog, QPushButton *&btnPreview, QPushButton *&btnClose);
};

} // namespace quelt
