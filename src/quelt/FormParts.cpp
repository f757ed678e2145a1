/*
 * Builds the two widget pieces the editing dialogs share: a raised top panel whose bold red label
 * the caller fills later, and an OK/Cancel row with OK placed before Cancel and with margins set
 * for a dialog's bottom edge.
 */
#include "FormParts.h"

#include "widgets/OkCancelRow.h"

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
    // The label pointer is handed back only when the caller asks for it; a null pointer is
    // allowed.
    if (text)
        *text = label;
    return panel;
}

QHBoxLayout *okCancelRow(QWidget *parent, QPushButton *&ok, const char *okName, QPushButton *&cancel)
{
    // The general row builder makes the buttons, then this override replaces its margins: 8 at the
    // sides and bottom, 4 at the top.
    QHBoxLayout *row = quelt::okCancelRow(parent, ok, okName, cancel, OkPlace::BeforeCancel);
    row->setContentsMargins(8, 4, 8, 8);
    return row;
}

} // namespace quelt::FormParts
