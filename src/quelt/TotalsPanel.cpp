/*
 * Builds a fixed-height raised frame with two right-aligned label-and-edit rows, cumulative total
 * above total billed for, whose object names are formed from side. The edits are DbEdits on the
 * columns CT and TBF; setModel gives both the same model, and the labels stay empty until localise
 * fills them from the catalogue.
 */
#include "TotalsPanel.h"

#include "DbEdit.h"
#include "core/texts/TextCatalogue.h"

#include <QGridLayout>
#include <QLabel>

namespace quelt {

TotalsPanel::TotalsPanel(const QString &objectName, const QString &side, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setFixedHeight(62);
    setFrameStyle(QFrame::Panel | QFrame::Raised);

    lblCumulativeTotal = new QLabel(this);
    lblCumulativeTotal->setObjectName(QStringLiteral("lbl%1CumulativeTotal").arg(side));
    lblTotalBilledFor = new QLabel(this);
    lblTotalBilledFor->setObjectName(QStringLiteral("lbl%1TotalBilledFor").arg(side));
    dbeCT = new DbEdit(QStringLiteral("dbe%1CT").arg(side), QStringLiteral("CT"), this);
    dbeTBF = new DbEdit(QStringLiteral("dbe%1TBF").arg(side), QStringLiteral("TBF"), this);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setVerticalSpacing(4);
    // Column 0 takes all spare width, pushing labels against the fixed 110-pixel edits on the
    // right.
    layout->setColumnStretch(0, 1);
    int row = 0;
    for (auto [label, edit] : {std::pair<QLabel *, DbEdit *>{lblCumulativeTotal, dbeCT}, {lblTotalBilledFor, dbeTBF}}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(110);
        // The buddy links the label's mnemonic to its edit.
        label->setBuddy(edit);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1);
        // Row 0 holds the cumulative total, row 1 the total billed for.
        ++row;
    }
}

void TotalsPanel::setModel(QAbstractItemModel *model)
{
    // Both edits read their column from the same model, so one totals row feeds both.
    dbeCT->setModel(model);
    dbeTBF->setModel(model);
}

void TotalsPanel::localise()
{
    lblCumulativeTotal->setText(tx(22));
    lblTotalBilledFor->setText(tx(23));
}

} // namespace quelt
