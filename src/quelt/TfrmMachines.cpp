/*
 * Sets up the device editor on a MachinesTableModel limited to one department and keeps the
 * stand-alone check box in step with the grid. placeCheckBox runs when the current cell changes,
 * when the model resets and when a column is resized, so the box follows the focused cell. A click
 * on the box writes its value back through setData. The grid's event filter sends typed keys to
 * the box while the stand-alone column has the focus. Deletion goes through mayDelete, which asks
 * the database about unbilled pages first.
 */
#include "TfrmMachines.h"

#include "DialogInstance.h"
#include "LiveForms.h"
#include "QueltServices.h"
#include "core/common/MessageSink.h"
#include "core/db/MachinesTableModel.h"
#include "core/db/TdmADOQuelt.h"
#include "core/texts/TextCatalogue.h"
#include "widgets/GuardedCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace quelt {

namespace {

// Titles of the editable columns are red, of the read-only ones blue.
const QColor Editable(Qt::red);
const QColor ReadOnly(Qt::blue);

} // namespace

// The model is created here and handed to the base; m_machines is the same object cast back to its
// own type, so both work on one model.
TfrmMachines::TfrmMachines(QSqlDatabase db, int departmentId, MessageSink &messages, Confirm confirm, QWidget *parent)
    : TableEditorDialog(new db::MachinesTableModel(db), messages, std::move(confirm), parent)
    , m_machines(static_cast<db::MachinesTableModel *>(model()))
{
    setObjectName(QStringLiteral("frmMachines"));
    grid()->setObjectName(QStringLiteral("dbgMachines"));
    m_btnOK->setObjectName(QStringLiteral("btnOk"));
    m_machines->setDepartment(departmentId);
    resize(900, 420);

    // Parented to the grid's viewport, so its geometry uses the same coordinates as visualRect in
    // placeCheckBox.
    DBCheckBox1 = new QCheckBox(grid()->viewport());
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // Fills its background so that the cell text beneath does not show through the box.
    DBCheckBox1->setAutoFillBackground(true);
    DBCheckBox1->hide();
    connect(DBCheckBox1, &QCheckBox::clicked, this, &TfrmMachines::DBCheckBox1Click);
    connect(grid()->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmMachines::placeCheckBox);
    connect(m_machines, &QAbstractItemModel::modelReset, this, &TfrmMachines::placeCheckBox);
    connect(grid()->horizontalHeader(), &QHeaderView::sectionResized, this, &TfrmMachines::placeCheckBox);
    // The filter sees the grid's key presses before the grid handles them.
    grid()->installEventFilter(this);
    FormCreate();
}

void TfrmMachines::FormCreate()
{
    setWindowTitle(tx(8));
    setTopText(tx(39) + QLatin1Char(' ') + tx(53));
    setButtonTexts();
    setColumns({
        {QStringLiteral("StandAlone"), tx(54), Editable},
        {QStringLiteral("SerialNumber"), tx(55), ReadOnly},
        {QStringLiteral("ModelName"), tx(56), ReadOnly},
        {QStringLiteral("ClickChargeBW"), tx(299), Editable},
        {QStringLiteral("ClickChargeColour"), tx(300), Editable},
        {QStringLiteral("DateLastCollected"), tx(58), ReadOnly},
        {QStringLiteral("DeviceName"), tx(60), ReadOnly},
        {QStringLiteral("Location"), QString(), QColor()},
        {QStringLiteral("MachineCode"), tx(61), ReadOnly},
    });
    // Location has no title and no colour, and it takes the spare width.
    setStretchColumn(QStringLiteral("Location"));
}

bool TfrmMachines::onStandAloneColumn() const
{
    const QModelIndex current = grid()->currentIndex();
    return current.isValid() && m_machines->isStandAloneColumn(current.column());
}

void TfrmMachines::placeCheckBox()
{
    if (!onStandAloneColumn()) {
        DBCheckBox1->hide();
        return;
    }
    const QModelIndex current = grid()->currentIndex();
    const QRect cell = grid()->visualRect(current);
    const bool ticked = m_machines->standAlone(current.row());
    // Inset 2 pixels from the cell's left edge: a cell at x=100 that is 80 wide gives the box
    // x=102 and width 78.
    DBCheckBox1->setGeometry(cell.adjusted(2, 0, 0, 0));
    DBCheckBox1->setChecked(ticked);
    // The caption is text 297 when ticked and 298 when not, the same choice DBCheckBox1Click
    // makes.
    DBCheckBox1->setText(tx(ticked ? 297 : 298));
    DBCheckBox1->show();
}

void TfrmMachines::DBCheckBox1Click(bool checked)
{
    DBCheckBox1->setText(tx(checked ? 297 : 298));
    const QModelIndex current = grid()->currentIndex();
    // The box is visible only on the stand-alone column, so the focused index is that cell.
    if (current.isValid())
        m_machines->setData(current, checked, Qt::EditRole);
}

bool TfrmMachines::eventFilter(QObject *watched, QEvent *event)
{
    // A key typed on the stand-alone column goes to the check box (Tab still moves on).
    if (watched == grid() && event->type() == QEvent::KeyPress && onStandAloneColumn()) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys with no text, such as arrows, and Tab, Backtab, Return and Enter stay with the
        // grid, so moving between cells still works.
        const bool typed = !key->text().isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab
            && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter;
        // Ctrl combinations also stay with the grid, so its shortcuts still reach it.
        if (typed && !(key->modifiers() & Qt::ControlModifier)) {
            DBCheckBox1->setFocus();
            if (key->key() == Qt::Key_Space) {
                DBCheckBox1->click(); // as the box does with a space typed on it
            } else {
                // The copy is sent because returning true below consumes the original.
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                               key->count());
                QApplication::sendEvent(DBCheckBox1, &copy);
            }
            // True keeps the grid from handling the key as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmMachines::mayDelete(int row)
{
    bool unbilled = false;
    // run returns false when the check throws; the failure is left to the guard and the row is
    // kept.
    if (!GuardedCommand::run([&] {
            unbilled = db::MachinesTableModel::hasUnbilledPages(m_machines->database(), m_machines->keyOf(row));
        }))
        return false;
    if (unbilled)
        m_messages.error(tx(486));
    return !unbilled;
}

void TfrmMachines::mnuEditMachinesClick(db::TdmADOQuelt &dm, QueltServices &services, QWidget *parent)
{
    DialogInstance<TfrmMachines> dialog(services.liveForms->frmMachines, dm.database(), dm.currentDepartmentId(),
                                        *services.messages, services.platformConfirm, parent);
    runEditingCommand(dm, services, *dialog, dm.atblMachines);
}

} // namespace quelt
