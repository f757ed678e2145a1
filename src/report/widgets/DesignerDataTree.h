#pragma once

#include <QTreeWidget>

namespace quelt::report {

class DesignerDataSource;
class ReportTemplate;

// The data a template can print: the data sets with their columns, the template's variables by
// category, and the system variables. Each leaf drags the expression that prints it.
class DesignerDataTree : public QTreeWidget
{
    Q_OBJECT

public:
    DesignerDataTree(const DesignerDataSource &data, QWidget *parent = nullptr);

    // Lists the data sets (their columns read now) and the template's variables.
    void fill(const ReportTemplate &reportTemplate);
    // The item that drags this expression, or nullptr.
    QTreeWidgetItem *itemFor(const QString &expression) const;

    static constexpr int ExpressionRole = Qt::UserRole + 1;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;

private:
    const DesignerDataSource &m_data;
};

} // namespace quelt::report
