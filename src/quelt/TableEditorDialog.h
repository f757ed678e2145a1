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

namespace db {
class DataSet;
class DepartmentTableModel;
class TdmADOQuelt;
}

// A dialog with a grid over a department's rows (the device and account-code editors): a top
// panel in bold red, the grid, Cancel and OK. Closing with OK stores what is pending; a store the
// server refuses shows its message and keeps the dialog open. Cancel drops what is pending. Ctrl+Del
// deletes the current row after the platform's confirmation.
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

    // Deletes the grid's current row when the user confirms, and stores it at once.
    void deleteCurrentRow();

    // The editing command around the dialog: its rows read, a transaction opened, the dialog shown;
    // committed after OK, rolled back after Cancel or a failure (texts 146 and 147). The data
    // module's data set of the same table re-reads after each store and after a rollback.
    static void runEditingCommand(db::TdmADOQuelt &dm, MessageSink &messages, TableEditorDialog &dialog, db::DataSet *dataSet);

protected:
    using Confirm = std::function<bool(const QString &question)>;
    TableEditorDialog(db::DepartmentTableModel *model, MessageSink &messages, Confirm confirm, QWidget *parent);

    // Shows the columns in this order with their titles; the model's other columns stay hidden.
    void setColumns(const QList<Column> &columns);
    void setTopText(const QString &text);
    void setButtonTexts();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QFrame *m_pnlTop = nullptr;
    QLabel *m_topText = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    MessageSink &m_messages;

private:
    Confirm m_confirm;
    db::DepartmentTableModel *m_model;
};

} // namespace quelt
