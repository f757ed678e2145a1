#pragma once

#include "core/exchange/ExportSet.h"

#include <QDialog>
#include <QSqlDatabase>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace quelt {

class MessageSink;

// The export-set editor (frmExtractor): chooses the source, the columns in their output order, an
// optional filter and an optional ordering, and saves them as a set file. Created by the export
// dialog for Create Set, or with LoadExportSet for Edit Set; it writes nothing to the database.
class TfrmExtractor : public QDialog
{
    Q_OBJECT

public:
    // The database gives the sources' columns; the sets live under appPath + "ExportSets".
    TfrmExtractor(QSqlDatabase db, MessageSink &messages, const QString &appPath, QWidget *parent = nullptr);

    // Fills the lists for the chosen source: every column not chosen, "None" and the columns as
    // filters, "None", the composite ordering (Accounts) and the columns as orderings. Drops the
    // chosen columns, the filter and the ordering. Throws DbError.
    void LoadFields();
    // Loads the set file of that name from the sets' folder; a later save overwrites it. Throws
    // ExchangeError (unreadable, fewer than two lines) or DbError.
    void LoadExportSet(const QString &name);

    // The set as the controls describe it.
    exchange::ExportSet exportSet() const;
    exchange::ExportSource readingSelection() const;

    QLabel *pnlTop = nullptr;
    QGroupBox *rgReadingSelection = nullptr;
    QRadioButton *rbAccounts = nullptr; // item 0
    QRadioButton *rbMachines = nullptr; // item 1
    QGroupBox *gbFieldSelection = nullptr;
    QLabel *lblTableFields = nullptr;
    QListWidget *lbTableFields = nullptr;
    QLabel *lblSelectedFields = nullptr;
    QListWidget *lbSelectedFields = nullptr;
    QToolButton *sbtnSelectField = nullptr;
    QToolButton *sbtnUnselectField = nullptr;
    QToolButton *sbtnFieldUp = nullptr;
    QToolButton *sbtnFieldDn = nullptr;
    QGroupBox *gbFilterSelection = nullptr;
    QLabel *lblWhere = nullptr;
    QComboBox *cmbWhere = nullptr;
    QLabel *lblWhereValue = nullptr;
    QLineEdit *ebWhereValue = nullptr;
    QLabel *lblOrderBy = nullptr;
    QComboBox *cmbOrderBy = nullptr;
    QRadioButton *rbAscending = nullptr;
    QRadioButton *rbDescending = nullptr;
    QGroupBox *gbExportSet = nullptr;
    QLabel *lblFileName = nullptr;
    QLineEdit *ebFileName = nullptr;
    QToolButton *sbtnBrowse = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

public Q_SLOTS:
    void rgReadingSelectionClick();
    void sbtnSelectFieldClick();
    void sbtnUnselectFieldClick();
    void sbtnFieldUpClick();
    void sbtnFieldDnClick();
    void sbtnBrowseClick();
    // Checks the input (texts 262, 279, 263), writes the set and closes. Throws ExchangeError
    // when the file cannot be written; the editor then stays open.
    void btnSaveClick();

private:
    // Widens both field lists (never narrows them) to the longest column name beside a scroll bar.
    void fitFieldLists();
    // The controls, one group after the other.
    void buildControls();
    QWidget *buildHeading();
    QWidget *buildReadingSelection();
    QWidget *buildFieldSelection();
    QWidget *buildFilterSelection();
    QWidget *buildExportSet();
    QLayout *buildButtons();
    void FormCreate();
    void setReadingSelection(exchange::ExportSource source);
    void moveChosen(int offset);
    static void moveHighlighted(QListWidget *from, QListWidget *to);

    QSqlDatabase m_db;
    MessageSink &m_messages;
    QString m_appPath;
    QString m_dialogFilter;
};

} // namespace quelt
