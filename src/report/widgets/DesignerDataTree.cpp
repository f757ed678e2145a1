/*
 * Builds a drag-only tree of what a report template can print and turns a dragged leaf into mime
 * data the canvas accepts. fill() rebuilds the whole tree from the data source and the template,
 * storing on each leaf, under ExpressionRole, the expression it inserts. mimeData() reads that
 * role back, and itemFor() finds a leaf by the same string. Branches and error rows carry no
 * expression, so they never start a drag.
 */
#include "DesignerDataTree.h"

#include "DesignerCanvas.h"
#include "DesignerDataSource.h"

#include "core/common/ExceptionText.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/ReportTexts.h"

#include <QMimeData>

#include <exception>

namespace quelt::report {

namespace {

// A draggable item under parent; the string stored under ExpressionRole is what mimeData() later
// hands to the canvas.
QTreeWidgetItem *leaf(QTreeWidgetItem *parent, const QString &caption, const QString &expression)
{
    auto *item = new QTreeWidgetItem(parent, {caption});
    item->setData(0, DesignerDataTree::ExpressionRole, expression);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

// A caption-only node, top-level when parent is null; without ItemIsSelectable or
// ItemIsDragEnabled it cannot be picked or dragged.
QTreeWidgetItem *branch(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &caption)
{
    auto *item = parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(tree, {caption});
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

DesignerDataTree::DesignerDataTree(const DesignerDataSource &data, QWidget *parent)
    : QTreeWidget(parent)
    , m_data(data)
{
    setObjectName(QStringLiteral("DesignerDataTree"));
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void DesignerDataTree::fill(const ReportTemplate &reportTemplate)
{
    clear();
    QTreeWidgetItem *data = branch(this, nullptr, ReportTexts::text(ReportTexts::TreeData));
    for (const QString &name : m_data.dataSetNames()) {
        QTreeWidgetItem *set = branch(this, data, name);
        // A data set whose columns cannot be read gets one disabled row with the error text in
        // place of its fields, and the remaining sets are still listed.
        try {
            // For data set Orders and column Total the leaf drags [Orders."Total"].
            for (const QString &field : m_data.fields(name))
                leaf(set, field, QStringLiteral("[%1.\"%2\"]").arg(name, field));
        } catch (const std::exception &e) {
            auto *error = new QTreeWidgetItem(set, {ReportTexts::text(ReportTexts::DataFailed).arg(exceptionText(e))});
            error->setFlags(Qt::NoItemFlags);
        }
    }
    data->setExpanded(true);

    QTreeWidgetItem *variables = branch(this, nullptr, ReportTexts::text(ReportTexts::TreeVariables));
    QTreeWidgetItem *category = variables;
    // A category entry opens a new branch under Variables, and each following variable lands in it
    // until the next category; variables before the first category sit directly under Variables.
    for (const ReportVariable &v : reportTemplate.variables) {
        if (v.isCategory())
            category = branch(this, variables, v.name.trimmed());
        else
            leaf(category, v.name, QStringLiteral("[%1]").arg(v.name));
    }
    variables->setExpanded(true);

    QTreeWidgetItem *system = branch(this, nullptr, ReportTexts::text(ReportTexts::TreeSystemVariables));
    for (const char *name : {"Date", "Time", "Page#", "TotalPages#", "Line#"})
        leaf(system, QString::fromLatin1(name), QStringLiteral("[%1]").arg(QString::fromLatin1(name)));
    system->setExpanded(true);
}

QTreeWidgetItem *DesignerDataTree::itemFor(const QString &expression) const
{
    // Walks every item depth-first and returns the first match; the const_cast is needed because
    // the iterator only takes a non-const tree.
    for (QTreeWidgetItemIterator it(const_cast<DesignerDataTree *>(this)); *it; ++it) {
        if ((*it)->data(0, ExpressionRole).toString() == expression)
            return *it;
    }
    return nullptr;
}

QStringList DesignerDataTree::mimeTypes() const
{
    return {DesignerCanvas::expressionMimeType()};
}

QMimeData *DesignerDataTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first item counts; one without an expression (a branch or an error row) yields no
    // mime data, so no drag starts.
    if (items.isEmpty() || items.first()->data(0, ExpressionRole).toString().isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    const QString expression = items.first()->data(0, ExpressionRole).toString();
    // The expression travels under the canvas's own type as UTF-8 and also as plain text.
    mime->setData(DesignerCanvas::expressionMimeType(), expression.toUtf8());
    mime->setText(expression);
    return mime;
}

} // namespace quelt::report
