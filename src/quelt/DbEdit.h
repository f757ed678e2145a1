#pragma once

#include <QLineEdit>

class QAbstractItemModel;

namespace quelt {

class FieldLink;

// A read-only edit showing one field of a model's row.
class DbEdit : public QLineEdit
{
    Q_OBJECT

public:
    DbEdit(const QString &objectName, const QString &field, QWidget *parent);
    FieldLink *link() const { return m_link; }
    void setModel(QAbstractItemModel *model);

private:
    FieldLink *m_link;
};

} // namespace quelt
