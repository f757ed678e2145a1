#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace quelt {

namespace db {
class TdmADOQuelt;
}

// The group editor (frmEditGroup, "Edit Group Members"): a group of the current department chosen
// in the lookup, its non-members on the left ("Available Accounts") and its members on the right
// ("Selected Accounts"). The arrow buttons and double clicks move the selected entry across; each
// move writes its membership at once and only then moves the entry, so a failed write (shown with
// the server's message) leaves both lists as they were. After a move the same position of the
// list the entry left stays selected, so repeated clicks move consecutive entries.
// It is created once at start, lives for the whole run and starts empty every time it is shown.
class TfrmEditGroup : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmEditGroup(db::TdmADOQuelt &dm, QWidget *parent = nullptr);

    QLabel *Label3 = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QListWidget *lbAvailableAccounts = nullptr;
    QToolButton *sbtnSelectField = nullptr;
    QToolButton *sbtnUnselectField = nullptr;
    QLabel *Label2 = nullptr;
    QListWidget *lbSelectedAccounts = nullptr;
    QPushButton *btnSave = nullptr;

    // The GroupID of the chosen group; null when none is chosen.
    QVariant groupId() const;
    // The entries of one of the two lists, top to bottom.
    static QStringList entries(const QListWidget *list);

public Q_SLOTS:
    void ShowAccounts();
    void SelectAccount();
    void UnselectAccount();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    // Moves the selected entry of one list into the other after writing the change.
    void moveSelected(QListWidget *from, QListWidget *to, bool makeMember);

    db::TdmADOQuelt &m_dm;
};

} // namespace quelt
