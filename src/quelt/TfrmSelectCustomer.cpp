/*
 * Builds the department chooser: a red raised strip at the top, a one-column read-only grid over
 * the departments table, and a Close button whose text, like the title, comes from the text
 * catalogue. The grid is bound straight to dm.atblDepartments, so moving through it moves that
 * table's cursor and the choice is made before the dialog ends. Close accepts and a double click
 * rejects; neither result changes which department is current. The static menu command runs the
 * chooser modally through DialogInstance.
 */
#include "TfrmSelectCustomer.h"

#include "DbGrid.h"
#include "DialogInstance.h"
#include "LiveForms.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt {

namespace {

constexpr int NameColumnWidth = 260;

} // namespace

TfrmSelectCustomer::TfrmSelectCustomer(db::TdmADOQuelt &dm, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectCustomer"));
    // Drops the context-help button from the title bar.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(300, 340);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // A thin, filled strip painted red through its own palette's Window colour.
    pnlTop->setFixedHeight(20);
    pnlTop->setAutoFillBackground(true);
    QPalette red = pnlTop->palette();
    red.setColor(QPalette::Window, Qt::red);
    pnlTop->setPalette(red);
    layout->addWidget(pnlTop);

    dbgCustomers = new DbGrid(QStringLiteral("dbgCustomers"), {{QStringLiteral("Name"), 28, NameColumnWidth, {}}},
                              DbGrid::ReadOnly | DbGrid::MasterList, this);
    // The grid stands on the current department and moves it with the cursor.
    dbgCustomers->setDataSet(dm.atblDepartments);
    // The one column fills the list.
    dbgCustomers->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(dbgCustomers, 1);

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Close is the default button, so Enter anywhere in the chooser presses it and accepts.
    btnClose->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 4, 8, 8);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(dbgCustomers, &QAbstractItemView::doubleClicked, this, &TfrmSelectCustomer::dbgCustomersDblClick);
    FormCreate();
}

void TfrmSelectCustomer::FormCreate()
{
    // Texts are looked up by number in the catalogue when the chooser is built.
    setWindowTitle(tx(36));
    btnClose->setText(tx(37));
}

void TfrmSelectCustomer::dbgCustomersDblClick()
{
    // Cancel here discards nothing: the grid has already made the row under the cursor current.
    reject();
}

void TfrmSelectCustomer::mnuSelectDepartmentClick(db::TdmADOQuelt &dm, LiveForms &live, QWidget *parent)
{
    // The chooser is reachable as live.frmSelectCustomer while exec runs; the result is ignored,
    // since the cursor already made the choice.
    DialogInstance<TfrmSelectCustomer> chooser(live.frmSelectCustomer, dm, parent);
    chooser->exec();
}

} // namespace quelt
