#pragma once

#include <QDialog>
#include <QSqlDatabase>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace quelt {

namespace exchange {
class ExportRun;
}

struct LiveForms;
class MessageSink;
class TfrmExtractor;

// The export dialog (frmExportToFile, File > Export Data...): lists the export sets of the folder
// "ExportSets", creates, edits and deletes them through the editor, and runs the highlighted set
// into the chosen output file.
class TfrmExportToFile : public QDialog
{
    Q_OBJECT

public:
    // Shows the editor modally and returns its result; tests replace it.
    using EditorRunner = std::function<int(TfrmExtractor &editor)>;

    TfrmExportToFile(QSqlDatabase db, MessageSink &messages, const QString &appPath, QWidget *parent = nullptr);

    // Refills the list with the sets' file names and highlights the first.
    void RefreshExportSets();
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }
    // The separator of the chosen entry: the entry text's first character.
    QChar separator() const;

    // The main window's command: creates the dialog (live.frmExportToFile), shows it modally,
    // frees it.
    static void mnuExportDataClick(QSqlDatabase db, MessageSink &messages, const QString &appPath, LiveForms &live,
                                   QWidget *parent);

    QFrame *pnlTop = nullptr;
    QLabel *lblExportSet = nullptr;
    QListWidget *lbExportSet = nullptr;
    QPushButton *btnCreateSet = nullptr;
    QPushButton *btnEditSet = nullptr;
    QPushButton *btnDeleteSet = nullptr;
    QGroupBox *gbOutputFile = nullptr;
    QLabel *lblFieldSeparator = nullptr;
    QComboBox *cmbFieldSeparator = nullptr;
    QCheckBox *cb8Char = nullptr;
    QLabel *lblFileName = nullptr;
    QLineEdit *ebFileName = nullptr;
    QToolButton *sbtnBrowse = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QPushButton *btnProcessSet = nullptr;
    QPushButton *btnClose = nullptr;

public Q_SLOTS:
    void btnCreateSetClick();
    void btnEditSetClick();
    // Asks text 284 and deletes the highlighted set only on Yes; a failed delete is reported.
    void btnDeleteSetClick();
    // Runs the highlighted set and says how many rows went to which file (and which characters
    // the code page could not hold); Enter then presses Close.
    void btnProcessSetClick();
    void sbtnBrowseClick();

private:
    void reportWritten(const exchange::ExportRun &run);
    void buildControls();
    void FormCreate();
    // Text 280 or 281 when no set can be edited or deleted; false then.
    bool setHighlightedForChange();

    QSqlDatabase m_db;
    MessageSink &m_messages;
    QString m_appPath;
    QString m_dialogFilter;
    EditorRunner m_runEditor;
};

} // namespace quelt
