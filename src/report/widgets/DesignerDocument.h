#pragma once

#include "report/engine/ReportTemplate.h"

#include <QObject>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <vector>

namespace quelt::report {

// The template the designer edits, its undo history and the selection. Every change runs through
// edit(): the template before and after become one step of the undo stack. Objects are selected by
// their names (unique in a template).
class DesignerDocument : public QObject
{
    Q_OBJECT

public:
    explicit DesignerDocument(ReportTemplate &reportTemplate, QObject *parent = nullptr);
    ~DesignerDocument() override;

    ReportTemplate &reportTemplate() { return m_template; }
    const ReportTemplate &reportTemplate() const { return m_template; }
    QUndoStack *undoStack() { return &m_undo; }

    // The page the designer shows: the first; a template without pages gets a new one (A4 portrait,
    // 10 mm margins, Arial 10) that is not an undo step.
    ReportPage *page();
    // After the template was replaced (new, open): no history, no selection, a page to show.
    void reset();

    // Runs the change on the template as one undoable step named `text`; nothing is recorded when
    // the template did not change.
    void edit(const QString &text, const std::function<void(ReportTemplate &)> &change);

    QStringList selection() const { return m_selection; }
    void select(const QStringList &names);
    // Selects every object shown: on the bands of the page shown and on the page itself.
    void selectAllViews();
    // The objects on the page itself, outside the bands, that the designer shows: those the engine
    // does not print, as placeholders (the page's own texts, lines and rectangles are not shown).
    std::vector<ReportView *> shownPageViews();
    // The selected views, and the selected band or the band of the first selected view.
    std::vector<ReportView *> selectedViews() const;
    ReportBand *currentBand() const;
    // The band that holds a view.
    ReportBand *bandOf(const ReportView *view) const;

    // A name no object of the template has: prefix + the lowest free number from 1.
    QString uniqueName(const QString &prefix) const;

    // Editing commands.
    QString addBand(BandType type);
    QString addView(ReportView::Kind kind, const QString &bandName, const QRectF &geometry, const QString &text = {});
    // A data field dropped on a band (`expression` as [Data Set."Field"]); see the definition.
    QString dropField(const QString &bandName, const QRectF &geometry, const QString &expression);
    void removeSelection();
    void moveSelection(QPointF delta);
    void resizeSelection(QSizeF delta);
    // Where a view goes: its band and its geometry in that band's millimetres.
    struct ViewPlacement
    {
        QString name;
        QString band;
        QRectF geometry;
    };
    // Places views as one step; a view whose band differs moves into that band. A view on the page
    // itself (band empty) stays there.
    void placeViews(const QList<ViewPlacement> &placements);
    // Sets a band's height and stacks the bands of its page again.
    void setBandHeight(const QString &bandName, double height);
    // Moves a band one place up (-1) or down (+1) among the bands of its page.
    void moveBand(const QString &bandName, int direction);
    void copySelection();
    bool canPaste() const { return !m_clipboard.empty(); }
    void paste();

    static QString bandPrefix(BandType type);
    // Places the bands one under the other in their order, a caption's room apart.
    static void stackBands(ReportPage &page);
    static void stackInOrder(const std::vector<ReportBand *> &bands);
    static constexpr double BandGap = 5;

Q_SIGNALS:
    // The template changed (an edit, an undo or redo, a reset).
    void changed();
    void selectionChanged();

private:
    friend class TemplateStep;
    void restore(const ReportTemplate &state);
    void dropMissingFromSelection();

    ReportTemplate &m_template;
    QUndoStack m_undo;
    QStringList m_selection;
    std::vector<std::unique_ptr<ReportView>> m_clipboard;
    QString m_clipboardBand;
};

} // namespace quelt::report
