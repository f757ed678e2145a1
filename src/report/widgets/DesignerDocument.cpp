/*
 * Keeps the designer's template under undo. Every command runs its change through edit(), which
 * snapshots the whole template and pushes a TemplateStep holding the before and after copies when
 * they differ. Undo and redo assign a snapshot back through restore(); each move of the stack
 * index then prunes selection names that no longer exist and emits changed(). Objects are
 * addressed by name, so commands compute fresh names with uniqueName() before editing and look
 * objects up again inside the change. Bands are laid out by stackInOrder(), which gives each band
 * its top from the heights above it.
 */
#include "DesignerDocument.h"

#include "report/engine/Fr3File.h"
#include "report/engine/ReportTexts.h"

#include <QRegularExpression>
#include <QUndoCommand>

#include <algorithm>

namespace quelt::report {

// One change of the template: the template before and after it.
class TemplateStep : public QUndoCommand
{
public:
    // Holds both templates by value; undo and redo only assign one of them back to the document
    // through restore().
    TemplateStep(DesignerDocument &document, const QString &text, ReportTemplate before, ReportTemplate after)
        : QUndoCommand(text)
        , m_document(document)
        , m_before(std::move(before))
        , m_after(std::move(after))
    {
    }
    void undo() override { m_document.restore(m_before); }
    // QUndoStack::push() calls redo() immediately, so the first call must do nothing; every later
    // redo, after an undo, assigns the after state.
    void redo() override
    {
        if (m_first)
            m_first = false; // the change is in the template already
        else
            m_document.restore(m_after);
    }

private:
    DesignerDocument &m_document;
    ReportTemplate m_before;
    ReportTemplate m_after;
    bool m_first = true;
};

namespace {

// The order the designer gives new bands on a page.
int bandRank(BandType type)
{
    // Ranks decide where addBand() inserts: a new band goes before the first band of higher rank.
    // Group and data headers share rank 2, master data is 3, data and group footers share 4, and
    // an unlisted type counts as 3.
    switch (type) {
    case BandType::ReportTitle:
        return 0;
    case BandType::PageHeader:
        return 1;
    case BandType::GroupHeader:
        return 2;
    case BandType::DataHeader:
        return 2;
    case BandType::DataFooter:
        return 4;
    case BandType::MasterData:
        return 3;
    case BandType::GroupFooter:
        return 4;
    case BandType::ReportSummary:
        return 5;
    case BandType::PageFooter:
        return 6;
    }
    return 3;
}

// Searches the bands of every page for the one owning the view by pointer; a view on a page
// overlay belongs to no band and gives nullptr.
ReportBand *bandIn(const ReportTemplate &t, const ReportView *view)
{
    for (const auto &p : t.pages) {
        for (const auto &band : p->bands) {
            for (const auto &v : band->views) {
                if (v.get() == view)
                    return band.get();
            }
        }
    }
    return nullptr;
}

double defaultBandHeight(BandType type)
{
    // Millimetres, like all band geometry here: master data and page footer bands start 6 high,
    // all others 10.
    return type == BandType::MasterData || type == BandType::PageFooter ? 6 : 10;
}

} // namespace

DesignerDocument::DesignerDocument(ReportTemplate &reportTemplate, QObject *parent)
    : QObject(parent)
    , m_template(reportTemplate)
{
    // Fires on push, undo and redo alike, so the selection is pruned and changed() emitted after
    // every history move rather than in each command.
    connect(&m_undo, &QUndoStack::indexChanged, this, [this] {
        dropMissingFromSelection();
        Q_EMIT changed();
    });
}

// m_undo is destroyed after this body; blocking it keeps indexChanged from reaching the lambda,
// which would touch a document already being torn down.
DesignerDocument::~DesignerDocument()
{
    // The stack empties itself as it goes: nobody is to hear of that.
    m_undo.blockSignals(true);
}

ReportPage *DesignerDocument::page()
{
    // The new page is added outside edit(), so it is never an undo step and no changed() is
    // emitted for it.
    if (m_template.pages.empty())
        m_template.addPage(QStringLiteral("Page1")); // the model's defaults: A4 portrait, 10 mm, Arial 10
    return m_template.pages.front().get();
}

void DesignerDocument::reset()
{
    m_undo.clear();
    // Called for its side effect: a template without pages gets one before the designer shows it.
    page();
    m_selection.clear();
    Q_EMIT changed();
    Q_EMIT selectionChanged();
}

void DesignerDocument::edit(const QString &text, const std::function<void(ReportTemplate &)> &change)
{
    // The whole template is copied and compared with ==; a change that leaves it equal pushes
    // nothing and emits nothing.
    ReportTemplate before = m_template;
    change(m_template);
    if (before == m_template)
        return;
    // The after copy is taken from m_template here; pushing then triggers the skipped first redo()
    // and indexChanged.
    m_undo.push(new TemplateStep(*this, text, std::move(before), m_template));
}

void DesignerDocument::restore(const ReportTemplate &state)
{
    m_template = state;
}

void DesignerDocument::dropMissingFromSelection()
{
    QStringList kept;
    for (const QString &name : std::as_const(m_selection)) {
        if (m_template.findObject(name))
            kept << name;
    }
    // selectionChanged() fires only when some name was actually dropped.
    if (kept != m_selection) {
        m_selection = kept;
        Q_EMIT selectionChanged();
    }
}

void DesignerDocument::select(const QStringList &names)
{
    // The comparison is order-sensitive: the same names in another order count as a new selection.
    if (names == m_selection)
        return;
    m_selection = names;
    Q_EMIT selectionChanged();
}

void DesignerDocument::selectAllViews()
{
    QStringList names;
    for (const auto &band : page()->bands) {
        for (const auto &view : band->views)
            names << view->name;
    }
    for (const ReportView *view : shownPageViews())
        names << view->name;
    // Sorted so that repeated calls give the same list and select() can skip an unchanged
    // selection.
    names.sort();
    select(names);
}

std::vector<ReportView *> DesignerDocument::selectedViews() const
{
    std::vector<ReportView *> views;
    for (const QString &name : m_selection) {
        ReportObject *object = m_template.findObject(name);
        // Selected bands are skipped, and names that no longer resolve are ignored.
        if (object && object->objectType() == ObjectType::View)
            views.push_back(static_cast<ReportView *>(object));
    }
    return views;
}

ReportBand *DesignerDocument::bandOf(const ReportView *view) const
{
    return bandIn(m_template, view);
}

ReportBand *DesignerDocument::currentBand() const
{
    // The first selected name that resolves decides: a band is returned itself, a view gives its
    // band, and a view on the page overlay gives nullptr.
    for (const QString &name : m_selection) {
        ReportObject *object = m_template.findObject(name);
        if (!object)
            continue;
        if (object->objectType() == ObjectType::Band)
            return static_cast<ReportBand *>(object);
        if (object->objectType() == ObjectType::View)
            return bandOf(static_cast<ReportView *>(object));
    }
    return nullptr;
}

std::vector<ReportView *> DesignerDocument::shownPageViews()
{
    std::vector<ReportView *> views;
    for (const auto &view : page()->overlay) {
        if (view->kind == ReportView::Kind::Kept)
            views.push_back(view.get());
    }
    return views;
}

QString DesignerDocument::uniqueName(const QString &prefix) const
{
    // Searches the whole template, every page. Example: with Memo1 and Memo2 taken, "Memo" gives
    // Memo3; if only Memo2 exists it gives Memo1.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!m_template.findObject(name))
            return name;
    }
}

QString DesignerDocument::bandPrefix(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("ReportTitle");
    case BandType::PageHeader:
        return QStringLiteral("PageHeader");
    case BandType::GroupHeader:
        return QStringLiteral("GroupHeader");
    case BandType::MasterData:
        return QStringLiteral("MasterData");
    case BandType::GroupFooter:
        return QStringLiteral("GroupFooter");
    case BandType::ReportSummary:
        return QStringLiteral("ReportSummary");
    case BandType::PageFooter:
        return QStringLiteral("PageFooter");
    case BandType::DataHeader:
        // Data header and footer bands take shorter prefixes than their type names.
        return QStringLiteral("Header");
    case BandType::DataFooter:
        return QStringLiteral("Footer");
    }
    return QStringLiteral("Band");
}

void DesignerDocument::stackBands(ReportPage &page)
{
    stackInOrder(page.orderedBands());
}

void DesignerDocument::stackInOrder(const std::vector<ReportBand *> &bands)
{
    // Example with heights 10 and 6: tops 0 and 15, and a third band would start at 26, leaving
    // BandGap above each band for its caption strip.
    double top = 0;
    for (ReportBand *band : bands) {
        band->top = top;
        top += band->height + BandGap;
    }
}

QString DesignerDocument::addBand(BandType type)
{
    // Name and page are fixed before edit(), so page() adds any missing page outside the snapshot,
    // and the lambda finds the page again by name in the template it is given.
    const QString name = uniqueName(bandPrefix(type));
    const QString pageName = page()->name;
    edit(ReportTexts::text(ReportTexts::StepInsertBand), [&](ReportTemplate &t) {
        ReportPage *p = static_cast<ReportPage *>(t.findObject(pageName));
        std::vector<ReportBand *> ordered = p->orderedBands();
        // After the last band that comes before it in the usual order.
        auto at = std::find_if(ordered.begin(), ordered.end(),
                               [&](const ReportBand *b) { return bandRank(b->type) > bandRank(type); });
        ReportBand *band = p->addBand(type, name);
        band->height = defaultBandHeight(type);
        ordered.insert(at, band);
        // Every band of the page gets a new top, not only those below the new band.
        stackInOrder(ordered);
    });
    select({name});
    return name;
}

QString DesignerDocument::addView(ReportView::Kind kind, const QString &bandName, const QRectF &geometry,
                                  const QString &text)
{
    // An unknown band yields an empty name and records no step.
    if (!m_template.findBand(bandName))
        return {};
    // Rectangles and kept views share the Shape prefix.
    const QString prefix = kind == ReportView::Kind::Text ? QStringLiteral("Memo")
        : kind == ReportView::Kind::Line                  ? QStringLiteral("Line")
                                                          : QStringLiteral("Shape");
    const QString name = uniqueName(prefix);
    edit(ReportTexts::text(ReportTexts::StepInsertObject), [&](ReportTemplate &t) {
        ReportView *view = t.findBand(bandName)->addView(kind, name);
        view->geometry = geometry;
        view->text = text;
    });
    select({name});
    return name;
}

QString DesignerDocument::dropField(const QString &bandName, const QRectF &geometry, const QString &expression)
{
    const ReportBand *band = m_template.findBand(bandName);
    if (!band)
        return {};
    // On a master band whose data header is the band right above it, the field's name goes into
    // the header as its caption, in the same step.
    static const QRegularExpression field(QStringLiteral("^\\[.+\\.\"([^\"]+)\"\\]$"));
    // Example: [Orders."Total"] matches with Total captured; a variable such as [Date] does not
    // match and goes through addView() alone.
    const QRegularExpressionMatch match = field.match(expression);
    const ReportBand *header = nullptr;
    if (band->type == BandType::MasterData && match.hasMatch()) {
        // Only the page shown is searched, so a master band on another page gets no caption.
        const std::vector<ReportBand *> bands = page()->orderedBands();
        const auto at = std::find(bands.begin(), bands.end(), band);
        if (at != bands.begin() && at != bands.end() && (*(at - 1))->type == BandType::DataHeader)
            header = *(at - 1);
    }
    if (!header)
        return addView(ReportView::Kind::Text, bandName, geometry, expression);
    const QString name = uniqueName(QStringLiteral("Memo"));
    const QString headerName = header->name;
    // The caption sits at the bottom of the header with the field's left edge and size: a 5 mm
    // high field under a 10 mm header gets its caption at top 5, and a field taller than the
    // header starts at 0.
    const QRectF captionGeometry(geometry.left(), qMax(0.0, header->height - geometry.height()), geometry.width(),
                                 geometry.height());
    edit(ReportTexts::text(ReportTexts::StepInsertObject), [&](ReportTemplate &t) {
        ReportView *view = t.findBand(bandName)->addView(ReportView::Kind::Text, name);
        view->geometry = geometry;
        view->text = expression;
        // The caption's name is free once the field has taken `name`.
        ReportView *caption
            = t.findBand(headerName)->addView(ReportView::Kind::Text, uniqueName(QStringLiteral("Memo")));
        caption->geometry = captionGeometry;
        caption->text = match.captured(1);
    });
    // Only the field is selected, not its caption.
    select({name});
    return name;
}

void DesignerDocument::removeSelection()
{
    const QStringList names = m_selection;
    edit(ReportTexts::text(ReportTexts::StepDelete), [&](ReportTemplate &t) {
        // Names are matched on every page: a selected band goes with all its views, and a view is
        // removed from its band or from the page overlay.
        for (const QString &name : names) {
            for (const auto &p : t.pages) {
                std::erase_if(p->bands, [&](const auto &band) { return band->name == name; });
                for (const auto &band : p->bands)
                    std::erase_if(band->views, [&](const auto &view) { return view->name == name; });
                std::erase_if(p->overlay, [&](const auto &view) { return view->name == name; });
            }
        }
    });
    dropMissingFromSelection();
}

void DesignerDocument::moveSelection(QPointF delta)
{
    // The lambda ignores its argument: selectedViews() points into m_template, which is the
    // template edit() passes in.
    edit(ReportTexts::text(ReportTexts::StepMove), [&](ReportTemplate &) {
        for (ReportView *view : selectedViews())
            view->geometry.translate(delta);
    });
}

void DesignerDocument::resizeSelection(QSizeF delta)
{
    edit(ReportTexts::text(ReportTexts::StepResize), [&](ReportTemplate &) {
        for (ReportView *view : selectedViews()) {
            // Lines may shrink to zero in either direction so they can lie flat; other kinds keep
            // at least 1 mm.
            const double minimum = view->kind == ReportView::Kind::Line ? 0 : 1;
            view->geometry.setWidth(qMax(minimum, view->geometry.width() + delta.width()));
            view->geometry.setHeight(qMax(minimum, view->geometry.height() + delta.height()));
        }
    });
}

void DesignerDocument::placeViews(const QList<ViewPlacement> &placements)
{
    edit(ReportTexts::text(ReportTexts::StepMove), [&](ReportTemplate &t) {
        for (const ViewPlacement &placement : placements) {
            ReportObject *object = t.findObject(placement.name);
            // Names that are gone or are not views are skipped, so one stale placement does not
            // cancel the rest.
            if (!object || object->objectType() != ObjectType::View)
                continue;
            auto *view = static_cast<ReportView *>(object);
            view->geometry = placement.geometry;
            ReportBand *from = bandIn(t, view);
            ReportBand *to = t.findBand(placement.band);
            // A view on the overlay has no source band and only gets its new geometry; so does a
            // view whose target band is unknown.
            if (!from || !to || from == to)
                continue;
            const auto it
                = std::find_if(from->views.begin(), from->views.end(), [&](const auto &v) { return v.get() == view; });
            // The unique_ptr is moved, so the same view object changes owner and keeps its name;
            // the erase then removes the emptied slot.
            to->views.push_back(std::move(*it));
            from->views.erase(it);
        }
    });
}

void DesignerDocument::setBandHeight(const QString &bandName, double height)
{
    edit(ReportTexts::text(ReportTexts::StepBandHeight), [&](ReportTemplate &t) {
        for (const auto &p : t.pages) {
            if (ReportBand *band = p->findBand(bandName)) {
                // A negative height becomes 0, and every page holding the name is restacked.
                band->height = qMax(0.0, height);
                stackBands(*p);
            }
        }
    });
}

void DesignerDocument::moveBand(const QString &bandName, int direction)
{
    edit(ReportTexts::text(ReportTexts::StepMoveBand), [&](ReportTemplate &t) {
        for (const auto &p : t.pages) {
            std::vector<ReportBand *> ordered = p->orderedBands();
            const auto it = std::find_if(ordered.begin(), ordered.end(),
                                         [&](const ReportBand *b) { return b->name == bandName; });
            if (it == ordered.end())
                continue;
            // Example: direction -1 on the third of four bands swaps it with the second; moving
            // the first up or the last down returns at once, the template stays equal and edit()
            // records nothing.
            const auto other = it + direction;
            if (other < ordered.begin() || other >= ordered.end())
                return;
            std::iter_swap(it, other);
            stackInOrder(ordered);
        }
    });
}

void DesignerDocument::copySelection()
{
    const std::vector<ReportView *> views = selectedViews();
    if (views.empty())
        return;
    m_clipboard.clear();
    // The copies are held by the document, not the system clipboard, so later edits to the
    // originals do not reach them.
    for (ReportView *view : views)
        m_clipboard.push_back(std::make_unique<ReportView>(*view));
    // Pasted, with no band chosen, where the first came from (a band, or the page: no band).
    const ReportBand *band = bandOf(views.front());
    m_clipboardBand = band ? band->name : QString();
}

void DesignerDocument::paste()
{
    if (m_clipboard.empty())
        return;
    ReportBand *target = currentBand();
    // Into the band chosen, else where the copies came from: a band, or the page itself.
    const QString bandName = target ? target->name : m_clipboardBand;
    // A remembered band that has since been removed makes paste do nothing.
    if (!bandName.isEmpty() && !m_template.findBand(bandName))
        return;
    const QString pageName = page()->name;
    QStringList pasted;
    edit(ReportTexts::text(ReportTexts::StepPaste), [&](ReportTemplate &t) {
        // An empty band name sends the copies onto the overlay of the page shown.
        OwnedList<ReportView> &views = bandName.isEmpty() ? static_cast<ReportPage *>(t.findObject(pageName))->overlay
                                                          : t.findBand(bandName)->views;
        for (const auto &copy : m_clipboard) {
            auto view = std::make_unique<ReportView>(*copy);
            QString prefix = view->name;
            // Trailing digits are stripped to recover the prefix: Memo12 becomes Memo and gets the
            // next free number; a name of digits only falls back to Memo.
            while (!prefix.isEmpty() && prefix.back().isDigit())
                prefix.chop(1);
            // Each copy is already in t when the next name is chosen, so several pasted copies get
            // distinct names.
            view->name = uniqueName(prefix.isEmpty() ? QStringLiteral("Memo") : prefix);
            // Beside the original, so that both can be seen.
            view->geometry.translate(2, 2);
            pasted << view->name;
            views.push_back(std::move(view));
        }
    });
    select(pasted);
}

} // namespace quelt::report
