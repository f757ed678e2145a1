#pragma once

#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>
#include <QSqlDatabase>

class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace quelt {

class MessageSink;
struct QueltServices;

namespace db {
class DataSet;
class DepartmentTableModel;
class TdmADOQuelt;
} // namespace db

// A dialog with a grid over a department's rows (the device and account-code editors): a top
// panel in bold red, the grid, Cancel and OK. Changes and deletions stay in memory; closing with OK
// stores them in one short transaction, and a store that fails shows its message, leaves nothing
// written and keeps the dialog open. Cancel drops what is pending. Ctrl+Del deletes the current row
// after the platform's confirmation.
class TableEditorDialog : public QDialog
{
    Q_OBJECT

public:
    // One grid column: the field, its title (empty: the field's name) and the title's colour.
    struct Column
    {
        QString field;
        QString title;
        QColor titleColour;
    };

    db::DepartmentTableModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

    void done(int result) override;

    // Deletes the grid's current row when the user confirms (from the table at OK).
    void deleteCurrentRow();

    // The editing command around the dialog: its rows read and the dialog shown, which stores at
    // OK; a failure outside the dialog shows texts 146 and 147. The data module's data set of the
    // same table re-reads after each store.
    static void runEditingCommand(db::TdmADOQuelt &dm, const QueltServices &services, TableEditorDialog &dialog,
                                  db::DataSet *dataSet);

protected:
    using Confirm = std::function<bool(const QString &question)>;
    TableEditorDialog(db::DepartmentTableModel *model, MessageSink &messages, Confirm confirm, QWidget *parent);

    // Shows the columns in this order with their titles; the model's other columns stay hidden.
    void setColumns(const QList<Column> &columns);
    // The free-text column that takes the room the others leave.
    void setStretchColumn(const QString &field);
    // Whether the row may be deleted at all; a refusal has told the user why. Yes by default.
    virtual bool mayDelete(int row);
    void setTopText(const QString &text);
    void setButtonTexts();
    void showEvent(QShowEvent *event) override;

    QFrame *m_pnlTop = nullptr;
    QLabel *m_topText = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    MessageSink &m_messages;

private:
    // On the first show: every column as wide as its title and values, the dialog wide enough for
    // all of them (within the screen), the stretch column taking what is left.
    void fitColumns();

    Confirm m_confirm;
    QString m_stretchField;
    bool m_fitted = false;
    db::DepartmentTableModel *m_model;
};

} // namespace quelt
