/*
 * Builds the stand-alone device form and the Add Stand Alone Machine command that drives it. The
 * constructor lays out seven label-and-edit rows, each bound through RowBinding to a column of the
 * pending machine row. OK goes through the done override, which runs FormCloseQuery: the mandatory
 * checks, then StandAloneMachine::store; only a store that does not throw lets the dialog close.
 * The static command inserts a new pending row, shows the dialog modally inside an EditingCommand
 * and, on cancel, drops the row.
 */
#include "TfrmAddStandAloneMachine.h"

#include "DialogInstance.h"
#include "FormParts.h"
#include "LiveForms.h"
#include "KeyFilterValidator.h"
#include "QueltServices.h"
#include "RowBinding.h"
#include "core/common/MessageSink.h"
#include "core/db/DbError.h"
#include "core/db/DbErrorText.h"
#include "core/db/EditingCommand.h"
#include "core/db/PendingRow.h"
#include "core/db/StandAloneMachine.h"
#include "core/db/TdmADOQuelt.h"
#include "core/processing/DataModuleProcessing.h"
#include "core/texts/TextCatalogue.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt {

TfrmAddStandAloneMachine::TfrmAddStandAloneMachine(db::TdmADOQuelt &dm, db::PendingRow &machine, MessageSink &messages,
                                                   QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_machine(machine)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("frmAddStandAloneMachine"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    pnlTop = FormParts::mandatoryPanel(this, nullptr);
    layout->addWidget(pnlTop);

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(10, 6, 10, 6);
    // The binding must exist before the field helper runs, because every call binds its edit to a
    // column.
    m_binding = new RowBinding(m_machine, this);
    int row = 0;
    // Adds one label and edit on the next grid row, so the order of the calls is the order on
    // screen. A width of 0 leaves the length unlimited, and money columns get a
    // KeyFilterValidator. The four red labels are serial number, model name and both charges.
    const auto field = [&](QLabel *&lbl, const QString &labelName, QLineEdit *&edit, const QString &editName,
                           const QString &column, bool red, int width, RowBinding::Kind kind) {
        lbl = new QLabel(body);
        lbl->setObjectName(labelName);
        if (red)
            lbl->setStyleSheet(QStringLiteral("color: red;"));
        edit = new QLineEdit(body);
        edit->setObjectName(editName);
        if (width > 0)
            edit->setMaxLength(width);
        if (kind == RowBinding::Kind::Money)
            edit->setValidator(
                new KeyFilterValidator(KeyFilterValidator::Filter::Name, KeyFilterValidator::Type::Money, edit));
        grid->addWidget(lbl, row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
        m_binding->bind(edit, column, kind);
    };
    using K = RowBinding::Kind;
    field(lblSerialNumber, QStringLiteral("lblSerialNumber"), dbebMSerialNumber, QStringLiteral("dbebMSerialNumber"),
          QStringLiteral("SerialNumber"), true, 16, K::Text);
    field(lblModelName, QStringLiteral("lblModelName"), dbebMModelName, QStringLiteral("dbebMModelName"),
          QStringLiteral("ModelName"), true, 16, K::Text);
    field(lblClickChargeBW, QStringLiteral("lblClickChargeBW"), dbebMClickCharge, QStringLiteral("dbebMClickCharge"),
          QStringLiteral("ClickChargeBW"), true, 0, K::Money);
    field(lblClickChargeColour, QStringLiteral("lblClickChargeColour"), DBEdit1, QStringLiteral("DBEdit1"),
          QStringLiteral("ClickChargeColour"), true, 0, K::Money);
    field(lblLocation, QStringLiteral("lblLocation"), dbebMLocation, QStringLiteral("dbebMLocation"),
          QStringLiteral("Location"), false, 100, K::Text);
    field(lblDeviceName, QStringLiteral("lblDeviceName"), dbebMDeviceName, QStringLiteral("dbebMDeviceName"),
          QStringLiteral("DeviceName"), false, 50, K::Text);
    field(lblMachineCode, QStringLiteral("lblMachineCode"), dbebMMachineCode, QStringLiteral("dbebMMachineCode"),
          QStringLiteral("MachineCode"), false, MachineCodeWidth, K::Text);
    dbebMSerialNumber->setMinimumWidth(220);
    layout->addWidget(body);

    layout->addLayout(FormParts::okCancelRow(this, btnOK, "btnOK", btnCancel));
    // accept calls done(Accepted), so OK's checks and the store run in the done override.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TfrmAddStandAloneMachine::FormCreate()
{
    setWindowTitle(tx(63));
    // Requires the mandatory panel to hold a QLabel named lblTop.
    pnlTop->findChild<QLabel *>(QStringLiteral("lblTop"))->setText(tx(39));
    btnCancel->setText(tx(33));
    btnOK->setText(tx(34));
    lblSerialNumber->setText(tx(55));
    lblModelName->setText(tx(56));
    lblClickChargeBW->setText(tx(299));
    lblClickChargeColour->setText(tx(300));
    lblLocation->setText(tx(59));
    lblDeviceName->setText(tx(60));
    lblMachineCode->setText(tx(61));
}

bool TfrmAddStandAloneMachine::HasNonBlankChar(const QString &text)
{
    for (const QChar c : text) {
        // Anything up to code 32 counts as blank: " \t" gives false, " A" gives true.
        if (c.unicode() > 32)
            return true;
    }
    return false;
}

bool TfrmAddStandAloneMachine::FormCloseQuery()
{
    // The serial number and model name need a non-blank character, but the black-and-white charge
    // only needs to be non-empty. The colour charge, location, device name and code are not
    // checked here.
    if (!HasNonBlankChar(dbebMSerialNumber->text()) || !HasNonBlankChar(dbebMModelName->text())
        || dbebMClickCharge->text().isEmpty()) {
        m_messages.error(tx(39));
        return false;
    }
    try {
        db::StandAloneMachine::store(m_dm, m_machine);
    } catch (const std::exception &e) {
        // The message is built from the exception together with a device-exists text that names
        // the serial number. Returning false keeps the form open with its values, so the user can
        // correct them.
        m_messages.error(db::DbErrorText::inWords(
            e, db::DbErrorText::deviceExists(m_machine.value(QStringLiteral("SerialNumber")).toString())));
        return false;
    }
    return true;
}

void TfrmAddStandAloneMachine::done(int result)
{
    // Only an accepted result is checked; Cancel or closing the window closes without any checks.
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

void TfrmAddStandAloneMachine::mnuAddStandAloneMachineClick(db::TdmADOQuelt &dm, QueltServices &services,
                                                            QWidget *parent)
{
    MessageSink &messages = *services.messages;
    db::PendingRow machine([&dm](QSqlRecord &record) { dm.postMachine(record, true); });
    DialogInstance<TfrmAddStandAloneMachine> dialog(services.liveForms->frmAddStandAloneMachine, dm, machine, messages,
                                                    parent);

    DataModuleProcessing processing(dm, messages, *services.clock, *services.serialNumberMatched, nullptr);
    // The processing object and the steps capture locals by reference, so they stay valid only
    // while command.run runs within this function.
    db::EditingCommand command(messages, [&processing] { processing.run().RefreshMasters(); });
    db::EditingCommand::Steps steps;
    steps.prepare = [&] {
        // A negative id means no current department; throwing here leaves the row uninserted.
        if (dm.currentDepartmentId() < 0)
            throw db::DbError(QStringLiteral("There is no department to add the device to"));
        // The new row takes the department's default charges before the form shows.
        machine.insert(dm.newMachineRecord());
    };
    steps.showModal = [&] { return dialog->exec(); };
    // Cancel drops the pending row, and the machines table is refreshed only if it is open.
    steps.cancel = [&] {
        machine.cancel();
        if (dm.atblMachines->isOpen())
            dm.atblMachines->refresh();
    };
    steps.failureText = &db::EditingCommand::failureWithoutCause;
    command.run(steps);
}

} // namespace quelt
