#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace quelt {

namespace db {
class DataSet;
}

// A lookup list on a data set: shows one field of every row (the list field) and stands for the
// key field of the chosen row. Nothing is chosen at first; when the data set reads its rows again
// (another department) the key stays chosen while a row still holds it, else nothing is.
class DbLookupCombo : public QComboBox
{
    Q_OBJECT

public:
    // The drop-down shows this many rows before it scrolls.
    static constexpr int DropDownRows = 16;

    DbLookupCombo(const QString &objectName, const QString &keyField, const QString &listField, QWidget *parent);

    void setDataSet(db::DataSet *dataSet);
    // The chosen row's key, or a null value when nothing is chosen.
    QVariant keyValue() const;
    // Chooses the row holding the key; nothing when none holds it (or the key is null).
    void setKeyValue(const QVariant &key);

private:
    void rowsRead();

    QString m_keyField;
    QString m_listField;
    QPointer<db::DataSet> m_dataSet;
    QVariant m_pendingKey;
};

} // namespace quelt
