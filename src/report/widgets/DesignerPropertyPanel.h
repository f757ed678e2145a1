#pragma once

#include <QScrollArea>
#include <QStringList>

class QFormLayout;

namespace quelt::report {

class DesignerDocument;
class ReportBand;
class ReportView;

// The properties of the one selected object: of a text its name, text or expression, font,
// alignment, word wrap, fill, frame and display format; of a line or rectangle its pen and fill; of
// every object its place and size in millimetres; of a band its height, data set and group options.
// Each change is one undoable step.
class DesignerPropertyPanel : public QScrollArea
{
    Q_OBJECT

public:
    DesignerPropertyPanel(DesignerDocument &document, const QStringList &dataSetNames, QWidget *parent = nullptr);

public Q_SLOTS:
    void refresh();

Q_SIGNALS:
    // A change was not made, or was made but holds an error, for this reason.
    void refused(const QString &message);

private:
    void addNameRow(QFormLayout *form, const QString &name);
    void buildView(QFormLayout *form, const ReportView &view);
    // The groups of a view's properties, in the order the panel shows them.
    void addTextRow(QFormLayout *form, const ReportView &view);
    void addFontRows(QFormLayout *form, const ReportView &view);
    void addAlignmentRows(QFormLayout *form, const ReportView &view); // and word wrap
    void addFrameLinesRow(QFormLayout *form, const ReportView &view);
    void addFormatRow(QFormLayout *form, const ReportView &view);
    void addFillAndPenRows(QFormLayout *form, const ReportView &view);
    void addGeometryRows(QFormLayout *form, const ReportView &view);
    // Tells (refused) of the expressions of an entered text that cannot be read.
    void checkExpressions(const QString &name, const QString &text);
    void buildBand(QFormLayout *form, const ReportBand &band);
    // Applies a change to the selected object by its name.
    void changeView(const QString &name, const std::function<void(ReportView &)> &change);
    void changeBand(const QString &name, const std::function<void(ReportBand &)> &change);
    void rename(const QString &name, const QString &newName);

    DesignerDocument &m_document;
    QStringList m_dataSetNames;
};

} // namespace quelt::report
