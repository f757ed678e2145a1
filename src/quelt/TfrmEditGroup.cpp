/*
 * Builds the group-membership editor and keeps its two lists in step with the database. The lookup
 * combo is bound to the data module's group table and shows its Name column. Choosing a group, and
 * each showing of the dialog, reloads both lists through GroupMembership. A move between the lists
 * writes the change first, then inserts the entry at its sorted place in the other list and
 * removes it from its own. Save only accepts the dialog, since every move has already been
 * written.
 */
#include "TfrmEditGroup.h"

#include "core/db/DataSet.h"
#include "core/db/TdmADOQuelt.h"
#include "core/groups/GroupMembership.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"
#include "widgets/WindowPlacement.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quelt {

TfrmEditGroup::TfrmEditGroup(db::TdmADOQuelt &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("frmEditGroup"));
    // Removes the title bar's help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(220);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lbAvailableAccounts = new QListWidget(this);
    lbAvailableAccounts->setObjectName(QStringLiteral("lbAvailableAccounts"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    lbSelectedAccounts = new QListWidget(this);
    lbSelectedAccounts->setObjectName(QStringLiteral("lbSelectedAccounts"));
    sbtnSelectField = new QToolButton(this);
    sbtnSelectField->setObjectName(QStringLiteral("sbtnSelectField"));
    sbtnSelectField->setArrowType(Qt::RightArrow);
    sbtnUnselectField = new QToolButton(this);
    sbtnUnselectField->setObjectName(QStringLiteral("sbtnUnselectField"));
    sbtnUnselectField->setArrowType(Qt::LeftArrow);
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    for (QListWidget *list : {lbAvailableAccounts, lbSelectedAccounts}) {
        // Single selection, so moveSelected has only the current row to move.
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setMinimumSize(200, 260);
    }

    auto *layout = new QGridLayout(this);
    auto *lookup = new QHBoxLayout;
    lookup->addWidget(Label3);
    lookup->addWidget(DBLookupComboBox1, 1);
    layout->addLayout(lookup, 0, 0, 1, 3);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(Label2, 1, 2);
    layout->addWidget(lbAvailableAccounts, 2, 0);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(sbtnSelectField);
    arrows->addWidget(sbtnUnselectField);
    arrows->addStretch(1);
    layout->addLayout(arrows, 2, 1);
    layout->addWidget(lbSelectedAccounts, 2, 2);
    layout->addWidget(btnSave, 3, 2, Qt::AlignRight);

    // The combo's rows are the group table's records, so combo row n is recordAt(n) in groupId().
    DBLookupComboBox1->setModel(m_dm.atblGroups);
    // activated fires only for a user's choice, not for setCurrentIndex, so showEvent calls
    // ShowAccounts itself after clearing the choice.
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TfrmEditGroup::ShowAccounts);
    connect(sbtnSelectField, &QToolButton::clicked, this, &TfrmEditGroup::SelectAccount);
    connect(lbAvailableAccounts, &QListWidget::itemDoubleClicked, this, &TfrmEditGroup::SelectAccount);
    connect(sbtnUnselectField, &QToolButton::clicked, this, &TfrmEditGroup::UnselectAccount);
    connect(lbSelectedAccounts, &QListWidget::itemDoubleClicked, this, &TfrmEditGroup::UnselectAccount);
    // Save only closes the dialog as accepted; nothing is written here.
    connect(btnSave, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

void TfrmEditGroup::FormCreate()
{
    btnSave->setText(tx(37));
    Label1->setText(tx(364));
    Label2->setText(tx(365));
    Label3->setText(tx(363));
    setWindowTitle(tx(361));
}

void TfrmEditGroup::showEvent(QShowEvent *event)
{
    // No group chosen and both lists empty, every time.
    DBLookupComboBox1->setModelColumn(qMax(0, m_dm.atblGroups->fieldIndex(QStringLiteral("Name"))));
    DBLookupComboBox1->setCurrentIndex(-1);
    ShowAccounts();
    QDialog::showEvent(event);
    WindowPlacement::centreOnOwner(this);
}

QVariant TfrmEditGroup::groupId() const
{
    // The combo's row is the table's record row. Row -1 means no group is chosen and gives a null
    // QVariant.
    const int row = DBLookupComboBox1->currentIndex();
    if (row < 0)
        return QVariant();
    return m_dm.atblGroups->recordAt(row).value(QStringLiteral("GroupID"));
}

QStringList TfrmEditGroup::entries(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void TfrmEditGroup::ShowAccounts()
{
    // Both lists are cleared before the load, so a failed load leaves them empty rather than
    // showing the previous group's accounts.
    lbAvailableAccounts->clear();
    lbSelectedAccounts->clear();
    // GuardedCommand::run shows a failure itself, so a failure here never reaches the caller.
    GuardedCommand::run([this] {
        const groups::GroupMembership::Lists lists = groups::GroupMembership(m_dm).accounts(groupId());
        lbAvailableAccounts->addItems(lists.available);
        lbSelectedAccounts->addItems(lists.selected);
    });
}

void TfrmEditGroup::SelectAccount()
{
    moveSelected(lbAvailableAccounts, lbSelectedAccounts, true);
}

void TfrmEditGroup::UnselectAccount()
{
    moveSelected(lbSelectedAccounts, lbAvailableAccounts, false);
}

void TfrmEditGroup::moveSelected(QListWidget *from, QListWidget *to, bool makeMember)
{
    const int position = from->currentRow();
    // Acts only when the current row is also selected; a current row without a selection, as after
    // setCurrentRow(-1), does nothing.
    if (position < 0 || !from->item(position)->isSelected())
        return;
    const QString code = from->item(position)->text();
    // The membership is written first. run returns false on failure, and then neither list
    // changes.
    const bool written = GuardedCommand::run([&] {
        groups::GroupMembership membership(m_dm);
        if (makeMember)
            membership.add(groupId(), code);
        else
            membership.remove(groupId(), code);
    });
    if (!written)
        return;
    // The insert index comes from sortedPosition over the target list's entries as they stand
    // before the insert.
    to->insertItem(groups::GroupMembership::sortedPosition(entries(to), code), code);
    // takeItem detaches the item from its list, so it is deleted here. The source entry is removed
    // only after the copy is in the target list.
    delete from->takeItem(position);
    // The entry that moved up into the position is selected; none when the last one left.
    if (position < from->count())
        from->setCurrentRow(position);
    else
        from->setCurrentRow(-1);
}

} // namespace quelt
