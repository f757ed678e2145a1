/*
 * Two helpers that build controls alike for the report dialogs. radio() names a button and appends
 * it to the parent's layout when there is one. previewAndClose() creates both buttons and returns
 * a new row that the caller must add to the dialog's layout. Only Close is connected here, so the
 * caller wires Preview itself.
 */
#include "ReportDialogControls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>

namespace quelt {

QRadioButton *ReportDialogControls::radio(const QString &objectName, QWidget *parent)
{
    auto *button = new QRadioButton(parent);
    button->setObjectName(objectName);
    // With no layout, the caller has to position the button itself.
    if (parent->layout())
        parent->layout()->addWidget(button);
    return button;
}

QBoxLayout *ReportDialogControls::previewAndClose(QDialog *dialog, QPushButton *&btnPreview, QPushButton *&btnClose)
{
    btnPreview = new QPushButton(dialog);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnPreview->setDefault(true);
    btnClose = new QPushButton(dialog);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(btnClose, &QPushButton::clicked, dialog, &QDialog::reject);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnPreview);
    row->addWidget(btnClose);
    return row;
}

} // namespace quelt
