/*
 * Builds the Add Group prompt: a label, a name field capped at NameWidth characters and two
 * buttons, with texts set from the catalogue once at construction. Each show clears the name and
 * centres the dialog on its owner. Button2 closes it with mrOk only when GroupNames accepts the
 * typed name; otherwise the notice callback says why and the dialog stays open. Button1 closes
 * with mrCancel and checks nothing.
 */
#include "TfrmAddGroup.h"

#include "core/common/MessageTypes.h"
#include "core/groups/GroupNames.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/WindowPlacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt {

TfrmAddGroup::TfrmAddGroup(db::TdmADOQuelt &dm, Notice notice, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_notice(std::move(notice))
{
    setObjectName(QStringLiteral("frmAddGroup"));
    // Only the system menu in the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(NameWidth);
    Edit1->setMinimumWidth(260);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Enter in the name runs OK's checks, never Cancel.
    Button1->setAutoDefault(false);
    // Button2 is the OK button, so Enter goes through Button2Click and its name checks.
    Button2->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Button2, &QPushButton::clicked, this, &TfrmAddGroup::Button2Click);
    FormCreate();
}

void TfrmAddGroup::FormCreate()
{
    setWindowTitle(tx(360));
    Label1->setText(tx(367));
    Button1->setText(tx(33));
    Button2->setText(tx(34));
}

void TfrmAddGroup::showEvent(QShowEvent *event)
{
    // The one dialog is reused for every Add Group, so the name typed last time is cleared before
    // each show.
    Edit1->clear();
    QDialog::showEvent(event);
    WindowPlacement::centreOnOwner(this);
}

void TfrmAddGroup::Button2Click()
{
    // A new GroupNames checks the name against the database on every click, not once when the
    // dialog opens.
    switch (groups::GroupNames(m_dm).check(Edit1->text())) {
    case groups::GroupNames::Check::Empty:
        m_notice(tx(371));
        return;
    case groups::GroupNames::Check::Exists:
        m_notice(groups::GroupNames::alreadyExists());
        return;
    case groups::GroupNames::Check::Ok:
        done(mrOk);
        return;
    }
}

} // namespace quelt
