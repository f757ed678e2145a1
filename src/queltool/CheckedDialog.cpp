#include "CheckedDialog.h"

#include "core/texts/TextCatalogue.h"

#include <QHBoxLayout>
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
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

QHBoxLayout *CheckedDialog::buttonRow(QPushButton *&btnCancel, QPushButton *&btnOK, const char *okName)
{
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QLatin1String(okName));
    btnOK->setDefault(true);
    btnCancel->setText(tx(33));
    btnOK->setText(tx(34));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnCancel);
    row->addWidget(btnOK);
    return row;
}

} // namespace quelt::tool
