#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractItemModel;

namespace quelt {

// Follows one field of one row of a model (of a data set: its current row) and hands its text to
// a control whenever the model or the row changes: the data-bound labels and edits of the main window. NULL, a missing row and a model
// without that field all show as empty text; a date-time as the platform's date and time.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    using Show = std::function<void(const QString &text)>;

    FieldLink(QString field, Show show, QObject *parent);

    QString field() const { return m_field; }
    void setModel(QAbstractItemModel *model);
    // The row shown (0 unless a control follows a list's current row).
    void setRow(int row);
    int row() const { return m_row; }
    QString text() const;

private:
    void refresh();

    QString m_field;
    Show m_show;
    QPointer<QAbstractItemModel> m_model;
    int m_row = 0;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace quelt
