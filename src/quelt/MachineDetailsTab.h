#pragma once

#include <QList>
#include <QScrollArea>

class QAbstractItemModel;
class QGroupBox;
class QLabel;

namespace quelt {

class DbText;

// The tab "Machine Details": the selected device's counters in six groups of four values, each
// value under its label. The groups keep their places; a window too small for them scrolls.
class MachineDetailsTab : public QScrollArea
{
    Q_OBJECT

public:
    explicit MachineDetailsTab(QWidget *parent);

    void setModel(QAbstractItemModel *model);
    void localise();

    struct Value
    {
        int labelText;
        QString field;
    };
    struct Group
    {
        QString name;
        int titleText;
        QList<Value> values;
    };
    // The six groups, top to bottom, with the fields they show.
    static const QList<Group> &groups();

    QList<QGroupBox *> groupBoxes;
    QList<QLabel *> labels;
    QList<DbText *> values;
};

} // namespace quelt
