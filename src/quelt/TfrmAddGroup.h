#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelt {

namespace db {
class TdmADOQuelt;
}

// The group prompt (frmAddGroup, "Add Group"): the name of a new group of the current department.
// It is created once at start, after the database is connected, lives for the whole run and is
// shown again and again by the Add Group command, which inserts the group when it closes with OK.
// OK closes it only for a name that is not empty and not yet a group of the department (text 371
// and "Group already exists" in the platform's plain notice box otherwise).
class TfrmAddGroup : public QDialog
{
    Q_OBJECT

public:
    using Notice = std::function<void(const QString &text)>;

    // The longest group name the database keeps.
    static constexpr int NameWidth = 50;

    TfrmAddGroup(db::TdmADOQuelt &dm, Notice notice, QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

public Q_SLOTS:
    void Button2Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();

    db::TdmADOQuelt &m_dm;
    Notice m_notice;
};

} // namespace quelt
