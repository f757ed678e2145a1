#include "FormParts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quelt::FormParts {

QFrame *mandatoryPanel(QWidget *parent, QLabel **text)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("pnlTop"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setFixedHeight(33);
    auto *label = new QLabel(panel);
    label->setObjectName(QStringLiteral("lblTop"));
    label->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(label);
    if (text)
        *text = label;
    return panel;
}

QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, const char *okName, QPushButton *&cancel)
{
    ok = new QPushButton(parent);
    ok->setObjectName(QLatin1String(okName));
    ok->setDefault(true);
    cancel = new QPushButton(parent);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(8, 4, 8, 8);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace quelt::FormParts
