#pragma once

#include <QLabel>

class QAbstractItemModel;

namespace quelt {

class FieldLink;

// A plain text showing one field of a model's row.
class DbText : public QLabel
{
    Q_OBJECT

public:
    DbText(const QString &objectName, const QString &field, QWidget *parent);
    FieldLink *link() const { return m_link; }
    void setModel(QAbstractItemModel *model);

private:
    FieldLink *m_link;
};

} // namespace quelt
