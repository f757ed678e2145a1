#pragma once

#include <QObject>
#include <QString>

class QCheckBox;
class QLineEdit;

namespace quelt {

namespace db {
class PendingRow;
}

// Binds the edits and check boxes of a dialog to the fields of a pending row: each control shows
// its field whenever the row is started, and writes into it at once when the user changes it.
// Text fields write their text; integer and money fields write their number, or NULL for an empty
// edit (text on the way to a number, such as a sign alone, counts as empty).
class RowBinding : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Text,
        Integer,
        Money
    };

    RowBinding(db::PendingRow &row, QObject *parent);

    void bind(QLineEdit *edit, const QString &field, Kind kind = Kind::Text);
    void bind(QCheckBox *box, const QString &field);

    // The text an edit shows for a value of its kind (money without trailing zeros: "0.01").
    static QString displayText(const QVariant &value, Kind kind);
    // The value an edit's text stands for.
    static QVariant storedValue(const QString &text, Kind kind);

private:
    db::PendingRow &m_row;
    bool m_writing = false;
};

} // namespace quelt
