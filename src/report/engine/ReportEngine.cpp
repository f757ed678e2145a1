#include "ReportEngine.h"

#include "MemoText.h"
#include "ReportTexts.h"

#include "core/common/NaiveDateTime.h"
#include "core/texts/TextCatalogue.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <unordered_map>

namespace quelt::report {

namespace {

constexpr double MmPerPixel = 25.4 / 96.0;
// The inner margin of a text view (two pixels across, one down).
constexpr double TextGapX = 2 * MmPerPixel;
constexpr double TextGapY = 1 * MmPerPixel;
constexpr int MaxVariableDepth = 32;
constexpr double Epsilon = 1e-6;
// The progress bar's share of the group breaks and of the counting pass (of ProgressMeter::Steps).
constexpr int BreakLevelsDone = 50;
constexpr int CountingDone = 250;

// A master-data band with the group headers above it (outermost first) and their footers.
struct Block
{
    const ReportBand *master = nullptr;
    std::vector<const ReportBand *> headers;
    std::vector<const ReportBand *> footers; // footers[k] closes headers[k]; may be null
    const ReportBand *dataHeader = nullptr; // before the first row (and after the page header when reprinted)
    const ReportBand *dataFooter = nullptr; // after the last row
    const ReportDataSet *rows = nullptr;
    // breakLevel[r]: the outermost group whose value changes at row r (0 for the first row,
    // headers.size() when none changes).
    std::vector<int> breakLevel;
};

struct PagePlan
{
    const ReportPage *page = nullptr;
    const ReportBand *title = nullptr;
    const ReportBand *pageHeader = nullptr;
    const ReportBand *pageFooter = nullptr;
    const ReportBand *summary = nullptr;
    std::vector<Block> blocks;
};

// One preparation pass; also the context the expressions read.
class Pass : public ExpressionContext
{
public:
    Pass(const ReportTemplate &tpl, DataSetRegistry &registry, const DrillState *drill, const QDateTime &now,
         PreparedReport &result, bool emitting, int totalPages)
        : m_template(tpl)
        , m_registry(registry)
        , m_drill(drill)
        , m_now(now)
        , m_result(result)
        , m_emitting(emitting)
        , m_totalPages(totalPages)
        , m_dataSetNames(registry.names() + tpl.dataSetNames)
    {
        m_dataSetNames.removeDuplicates();
    }

    // The names a field reference may start with: the registered data sets and the template's.
    const QStringList &dataSetNames() const { return m_dataSetNames; }

    // Counts each view the pass reaches.
    void setProgress(ProgressMeter *progress) { m_progress = progress; }

    void run(std::vector<PagePlan> &plans)
    {
        m_rowOf.clear();
        for (PagePlan &plan : plans)
            runPage(plan);
    }

    // ExpressionContext
    ReportValue field(const QString &dataSetName, const QString &fieldName) override;
    ReportValue variable(const QString &name) override;
    ReportValue aggregate(Aggregate function, const Expression *argument, const QString &band, int flags) override;

    // An expression on one row of a data set, outside any band (group conditions).
    ReportValue valueAt(const ReportDataSet *set, int row, const Expression &expression)
    {
        m_rowOf[set] = row;
        return expression.evaluate(*this);
    }

    void warn(const QString &text)
    {
        if (!m_result.warnings.contains(text))
            m_result.warnings.append(text);
    }

    const ReportDataSet *dataSet(const QString &name)
    {
        const QString key = name.toLower();
        auto it = m_sets.find(key);
        if (it == m_sets.end())
            it = m_sets.insert(key, m_registry.dataSet(name));
        return it.value();
    }

private:
    // A header printed again at the top of each page its section runs on to.
    struct Reprint
    {
        const ReportBand *header = nullptr;
        int level = 0;
        QString section; // its hot spot: a click toggles the same section
        int first = 0; // the section's rows [first, end)
        int end = 0;
        qint64 line = 0; // its <Line>, so that it is shaded as the first time
    };
    // Where the pass stands on the page, for a block of bands kept together.
    struct Mark
    {
        int page = -1;
        qsizetype items = 0;
        qsizetype hotSpots = 0;
        double y = 0;
        size_t reprints = 0; // the reprinted headers older than the block
        int row = -1; // the first data row in the block
    };
    // The bands from `from` on move to the next page when one of them does not fit: for a
    // KeepFooter data band, the latest row step that printed anything (headers opened at a row and
    // the row itself, or the header of a closed section) with the footers that follow it; for a
    // KeepTogether group, its section from the header to the footer. A block moves once.
    struct Keep
    {
        enum class Kind {
            None,
            Footer,
            Together
        };
        Kind kind = Kind::None;
        int level = -1; // Together: the group kept
        Mark from;
    };
    // The running section of one group of the block, from its header to its footer.
    struct Section
    {
        int first = 0; // its rows [first, end)
        int end = 0;
        bool open = true; // its rows and inner groups show (a closed drill-down section hides them)
        qint64 ordinal = 0; // its <Line>: the how-manyth section of its group inside the outer section
        int shown = 0; // the shown sections of its group so far in the block
    };

    void runPage(PagePlan &plan);
    void runBlock(const Block &block);
    Mark startRowStep(int row);
    void openSections(int fromLevel, int row, Mark &stepStart);
    void closeSections(int fromLevel, int lastRow);
    bool sectionsOpen(int level) const;
    int sectionEnd(int level, int row) const;
    void showRow(int row, qint64 lineInSection);
    void startPage();
    void finishPage();
    void newPage();
    void showBand(const ReportBand &band, const QString &section = QString());
    void placeBand(const ReportBand &band, const QString &section);
    bool fits(double height) const;
    void breakPage();
    void moveKeptBlock();
    void printReprints();
    void closeReprints(int level);
    Mark here(int row) const;
    void clipItems(qsizetype first, double bottom);
    void showDataBand(const ReportBand *band, int row, int rowCount);
    void showOverlay();
    void emitView(const ReportView &view, QPointF origin);
    QString evaluateText(const ReportView &view, std::optional<ReportValue> *single = nullptr);
    const MemoText &compiled(const ReportView &view);
    ReportValue evaluateExpression(const QString &text, const QString &where);

    const ReportTemplate &m_template;
    DataSetRegistry &m_registry;
    const DrillState *m_drill;
    QDateTime m_now;
    PreparedReport &m_result;
    bool m_emitting;
    int m_totalPages;
    QStringList m_dataSetNames;

    ProgressMeter *m_progress = nullptr;

    QHash<QString, const ReportDataSet *> m_sets;
    std::unordered_map<const ReportView *, MemoText> m_memos;
    QSet<QString> m_names; // of fields and variables, kept once for all the texts
    QHash<QString, Expression> m_expressions;
    QHash<QString, QString> m_badExpressions;

    // Where the pass stands.
    const PagePlan *m_plan = nullptr;
    PreparedPage *m_page = nullptr;
    double m_y = 0;
    double m_bodyTop = 0;
    double m_limit = 0;
    bool m_firstPageOfTemplate = true;
    bool m_dataBand = false; // the band being placed is a data band
    int m_variableDepth = 0;

    // The data in scope: the current row of each data set, and the rows aggregates take.
    QHash<const ReportDataSet *, int> m_rowOf;
    const Block *m_block = nullptr; // the block whose rows are being run
    const Block *m_scopeBlock = nullptr; // the block whose rows [m_scopeFirst, m_scopeEnd) aggregates take
    const Block *m_pageBlock = nullptr; // the block whose rows [m_pageFirstRow, m_pageLastRow] are on this page
    int m_scopeFirst = 0;
    int m_scopeEnd = 0;
    int m_pageFirstRow = -1;
    int m_pageLastRow = -1;
    qint64 m_line = 0;
    qint64 m_lineThrough = 0;

    // The running sections of m_block, outermost first.
    std::vector<Section> m_sections;
    // The shown headers of the running sections that are printed again on a new page, outermost first.
    std::vector<Reprint> m_reprints;
    size_t m_reprintLimit = SIZE_MAX; // while a kept block moves: the reprints older than the block
    Keep m_keep;
};

void Pass::runPage(PagePlan &plan)
{
    m_plan = &plan;
    m_firstPageOfTemplate = true;
    m_block = nullptr;
    startPage();
    for (const Block &block : plan.blocks)
        runBlock(block);
    if (plan.summary) {
        m_block = nullptr;
        m_scopeBlock = nullptr;
        showBand(*plan.summary);
    }
    finishPage();
}

void Pass::startPage()
{
    m_result.pages.append(PreparedPage());
    m_page = &m_result.pages.last();
    const ReportPage &page = *m_plan->page;
    m_page->size = page.pageSize();
    m_page->orientation = page.orientation;
    m_y = page.margins.top();
    m_limit = m_page->size.height() - page.margins.bottom() - (m_plan->pageFooter ? m_plan->pageFooter->height : 0);
    m_pageFirstRow = m_pageLastRow = -1;
    m_pageBlock = nullptr;
    // The title and the page header stand at the top of their page whatever their height: no
    // page break for them (a break would start a page that starts with them again).
    m_bodyTop = m_y;
    if (m_firstPageOfTemplate && m_plan->title) {
        m_firstPageOfTemplate = false;
        const Block *scope = m_scopeBlock;
        m_scopeBlock = nullptr;
        showBand(*m_plan->title);
        m_scopeBlock = scope;
        m_bodyTop = m_y;
    }
    m_firstPageOfTemplate = false;
    if (m_plan->pageHeader)
        showBand(*m_plan->pageHeader);
    printReprints();
    m_bodyTop = m_y;
}

// The running sections' headers, in the data context of each section's first row. They are placed
// without a page break: a page too small for them prints them and one band more, and goes on.
void Pass::printReprints()
{
    const size_t count = std::min(m_reprints.size(), m_reprintLimit);
    if (count == 0 || !m_block)
        return;
    const ReportDataSet *rows = m_block->rows;
    const int row = m_rowOf.value(rows, 0);
    const Block *scope = m_scopeBlock;
    const int first = m_scopeFirst, end = m_scopeEnd;
    const qint64 line = m_line;
    for (size_t i = 0; i < count; ++i) {
        const Reprint &reprint = m_reprints[i];
        m_rowOf[rows] = reprint.first;
        m_scopeBlock = m_block;
        m_scopeFirst = reprint.first;
        m_scopeEnd = reprint.end;
        m_line = reprint.line;
        placeBand(*reprint.header, reprint.section);
    }
    m_rowOf[rows] = row;
    m_scopeBlock = scope;
    m_scopeFirst = first;
    m_scopeEnd = end;
    m_line = line;
}

// A section closed: its header and those inside it are printed again no more.
void Pass::closeReprints(int level)
{
    while (!m_reprints.empty() && m_reprints.back().level >= level)
        m_reprints.pop_back();
}

// The page's own views, over the bands, in the scope of the page footer.
void Pass::showOverlay()
{
    const QPointF origin(m_plan->page->margins.left(), m_plan->page->margins.top());
    for (const auto &view : m_plan->page->overlay)
        emitView(*view, origin + view->geometry.topLeft());
}

void Pass::finishPage()
{
    if (!m_plan->pageFooter) {
        showOverlay();
        return;
    }
    m_y = m_limit;
    const Block *scope = m_scopeBlock;
    const int first = m_scopeFirst, end = m_scopeEnd;
    m_scopeBlock = m_pageBlock;
    m_scopeFirst = m_pageFirstRow < 0 ? 0 : m_pageFirstRow;
    m_scopeEnd = m_pageFirstRow < 0 ? 0 : m_pageLastRow + 1;
    const ReportBand &footer = *m_plan->pageFooter;
    // The footer sits at the bottom whatever room is left: no page break for it.
    const QPointF origin(m_plan->page->margins.left(), m_y);
    for (const auto &view : footer.views)
        emitView(*view, origin + view->geometry.topLeft());
    showOverlay();
    m_scopeBlock = scope;
    m_scopeFirst = first;
    m_scopeEnd = end;
}

void Pass::newPage()
{
    m_keep = {};
    finishPage();
    startPage();
}

Pass::Mark Pass::here(int row) const
{
    Mark mark;
    mark.page = int(m_result.pages.size()) - 1;
    mark.items = m_page->items.size();
    mark.hotSpots = m_page->hotSpots.size();
    mark.y = m_y;
    mark.reprints = m_reprints.size();
    mark.row = row;
    return mark;
}

// A band fits in the room left, or is the first of the page's body (then it prints whatever its size).
bool Pass::fits(double height) const
{
    return m_y + height <= m_limit + Epsilon || m_y <= m_bodyTop + Epsilon;
}

void Pass::breakPage()
{
    const Mark &from = m_keep.from;
    const bool movable = m_keep.kind != Keep::Kind::None && from.page == int(m_result.pages.size()) - 1
        && from.y > m_bodyTop + Epsilon && m_y > from.y + Epsilon;
    if (movable)
        moveKeptBlock();
    else
        newPage();
}

// Cuts the kept block off this page and places it below the next page's header.
void Pass::moveKeptBlock()
{
    const Mark from = m_keep.from;
    const QList<PreparedItem> items = m_page->items.mid(from.items);
    const QList<PreparedHotSpot> hotSpots = m_page->hotSpots.mid(from.hotSpots);
    m_page->items.resize(from.items);
    m_page->hotSpots.resize(from.hotSpots);
    const double height = m_y - from.y;
    // The block's rows belong to the next page (its page footer's aggregates).
    const Block *pageBlock = m_pageBlock;
    const int lastRow = m_pageLastRow;
    const bool rowsMove = pageBlock && from.row >= 0 && lastRow >= from.row;
    if (rowsMove) {
        m_pageLastRow = from.row - 1;
        if (m_pageLastRow < m_pageFirstRow)
            m_pageFirstRow = m_pageLastRow = -1;
    }
    m_reprintLimit = from.reprints;
    newPage();
    m_reprintLimit = SIZE_MAX;
    const double shift = m_y - from.y;
    for (PreparedItem item : items) {
        item.rect.translate(0, shift);
        m_page->items.append(std::move(item));
    }
    for (PreparedHotSpot spot : hotSpots) {
        spot.rect.translate(0, shift);
        m_page->hotSpots.append(std::move(spot));
    }
    m_y += height;
    if (rowsMove) {
        m_pageBlock = pageBlock;
        m_pageFirstRow = from.row;
        m_pageLastRow = lastRow;
    }
}

// A band goes on the next page when it does not fit in the room left, unless it is the first of
// its page: that one is placed whatever its height, cut at the bottom of the room, so that every
// page takes at least one band.
void Pass::showBand(const ReportBand &band, const QString &section)
{
    if (!fits(band.height)) {
        breakPage();
        // A moved block may leave too little room for the band still.
        if (!fits(band.height))
            newPage();
    }
    placeBand(band, section);
}

void Pass::placeBand(const ReportBand &band, const QString &section)
{
    const QPointF origin(m_plan->page->margins.left(), m_y);
    const qsizetype firstItem = m_page->items.size();
    m_dataBand = band.type == BandType::MasterData;
    for (const auto &view : band.views)
        emitView(*view, origin + view->geometry.topLeft());
    m_dataBand = false;
    if (band.type == BandType::ReportTitle && m_result.title.isEmpty()) {
        for (qsizetype i = firstItem; i < m_page->items.size() && m_result.title.isEmpty(); ++i) {
            if (m_page->items.at(i).kind == PreparedItem::Kind::Text)
                m_result.title = m_page->items.at(i).text.simplified();
        }
    }
    if (m_y + band.height > m_limit + Epsilon) {
        warn(tx(437).arg(band.name));
        clipItems(firstItem, m_limit);
    }
    if (!section.isEmpty())
        m_page->hotSpots.append({QRectF(origin, QSizeF(m_plan->page->bandWidth(), band.height)), section});
    m_y += band.height;
}

// The data header or footer of the running block, on row `row` with every row in scope. A header
// with ReprintOnNewPage stands above the group headers that are printed again.
void Pass::showDataBand(const ReportBand *band, int row, int rowCount)
{
    if (!band)
        return;
    m_rowOf[m_block->rows] = row;
    m_scopeFirst = 0;
    m_scopeEnd = rowCount;
    m_line = 1;
    showBand(*band);
    if (band->type == BandType::DataHeader && band->reprintOnNewPage)
        m_reprints.push_back({band, -1, QString(), 0, rowCount, 1});
}

// Cuts the items from `first` on at `bottom`: what starts below it goes.
void Pass::clipItems(qsizetype first, double bottom)
{
    QList<PreparedItem> &items = m_page->items;
    for (qsizetype i = items.size() - 1; i >= first; --i) {
        QRectF &rect = items[i].rect;
        if (rect.top() >= bottom - Epsilon)
            items.removeAt(i);
        else if (rect.bottom() > bottom)
            rect.setBottom(bottom);
    }
}

void Pass::runBlock(const Block &block)
{
    if (!block.rows || block.rows->rowCount() == 0)
        return;
    m_block = &block;
    m_scopeBlock = &block;
    m_reprints.clear();
    m_keep = {};
    const int levels = int(block.headers.size());
    const int rowCount = block.rows->rowCount();
    showDataBand(block.dataHeader, 0, rowCount);
    m_sections.assign(levels, Section{0, rowCount});
    qint64 lineInSection = 0;
    for (int row = 0; row < rowCount; ++row) {
        const int level = block.breakLevel[row]; // 0 on the first row: every section opens
        if (row > 0 && level < levels)
            closeSections(level, row - 1);
        Mark stepStart = startRowStep(row);
        if (level < levels) {
            openSections(level, row, stepStart);
            lineInSection = 0;
        }
        showRow(row, ++lineInSection);
    }
    closeSections(0, rowCount - 1);
    showDataBand(block.dataFooter, rowCount - 1, rowCount);
    // After its rows a data set stands on its last row (a summary reading a field sees it).
    m_rowOf[block.rows] = rowCount - 1;
    m_sections.clear();
    m_reprints.clear();
    m_keep = {};
    m_block = nullptr;
    m_scopeBlock = nullptr;
}

// Where the step of one row starts: the headers opened at the row, then the row. A kept footer
// goes with the latest row step that printed anything: a step of hidden rows leaves the mark
// where it was.
Pass::Mark Pass::startRowStep(int row)
{
    const Mark stepStart = here(row);
    if (m_block->master->keepFooter && m_keep.kind != Keep::Kind::Together
        && !(m_keep.kind == Keep::Kind::Footer && m_keep.from.page == stepStart.page && m_keep.from.y == m_y))
        m_keep = {Keep::Kind::Footer, -1, stepStart};
    return stepStart;
}

// Opens the sections of the groups from `fromLevel` in that start at `row`, printing the headers
// of those whose outer sections are open.
void Pass::openSections(int fromLevel, int row, Mark &stepStart)
{
    const int levels = int(m_sections.size());
    for (int k = fromLevel; k < levels; ++k) {
        const ReportBand &header = *m_block->headers[k];
        Section &section = m_sections[k];
        section.first = row;
        section.end = sectionEnd(k, row);
        if (k + 1 < levels)
            m_sections[k + 1].ordinal = 0;
        ++section.ordinal;
        const QString key = header.name + QLatin1Char('.') + QString::number(row);
        section.open
            = !header.drillDown || (m_drill ? m_drill->isOpen(key, header.expandDrillDown) : header.expandDrillDown);
        if (!sectionsOpen(k))
            continue;
        // A new page for every shown section after the first, unless the page is still empty.
        if (header.startNewPage && section.shown++ > 0 && m_y > m_bodyTop + Epsilon) {
            newPage();
            stepStart = here(row);
        }
        if (header.keepTogether && m_keep.kind != Keep::Kind::Together) {
            // From the start of the row step when it is still on this page: the headers
            // opened above it at this row stay with it.
            const Mark from = stepStart.page == int(m_result.pages.size()) - 1 ? stepStart : here(row);
            m_keep = {Keep::Kind::Together, k, from};
        }
        m_rowOf[m_block->rows] = row;
        m_scopeFirst = row;
        m_scopeEnd = section.end;
        m_line = section.ordinal;
        const QString hotSpot = header.drillDown ? key : QString();
        showBand(header, hotSpot);
        if (header.reprintOnNewPage) {
            closeReprints(k);
            m_reprints.push_back({&header, k, hotSpot, row, section.end, section.ordinal});
        }
    }
}

// Closes the sections of the groups from `fromLevel` in, innermost first, printing the footers
// that show; `lastRow` is the last row of the sections.
void Pass::closeSections(int fromLevel, int lastRow)
{
    for (int k = int(m_sections.size()) - 1; k >= fromLevel; --k) {
        const ReportBand *footer = m_block->footers[k];
        const ReportBand *header = m_block->headers[k];
        const Section &section = m_sections[k];
        const bool shown = sectionsOpen(k) && (section.open || !header->drillDown || header->showFooterIfDrillDown);
        if (footer && shown) {
            m_rowOf[m_block->rows] = lastRow;
            m_scopeFirst = section.first;
            m_scopeEnd = section.end;
            showBand(*footer);
        }
        closeReprints(k);
        if (m_keep.kind == Keep::Kind::Together && m_keep.level == k)
            m_keep = {};
    }
    // The footers are out: the row step they were kept with is done.
    if (m_keep.kind == Keep::Kind::Footer)
        m_keep = {};
}

// The sections of the groups outside `level` are all open.
bool Pass::sectionsOpen(int level) const
{
    for (int k = 0; k < level; ++k) {
        if (!m_sections[k].open)
            return false;
    }
    return true;
}

// The row before which the section of group `level` that starts at `row` ends: the next row where
// this group or an outer one breaks.
int Pass::sectionEnd(int level, int row) const
{
    const int rowCount = m_block->rows->rowCount();
    int end = row + 1;
    while (end < rowCount && m_block->breakLevel[end] > level)
        ++end;
    return end;
}

// The data row, printed when every section around it is open; it counts towards its page either way.
void Pass::showRow(int row, qint64 lineInSection)
{
    m_rowOf[m_block->rows] = row;
    if (m_pageFirstRow < 0 || m_pageBlock != m_block)
        m_pageFirstRow = row;
    m_pageBlock = m_block;
    m_pageLastRow = row;
    if (!sectionsOpen(int(m_sections.size())))
        return;
    m_scopeFirst = row;
    m_scopeEnd = row + 1;
    m_line = lineInSection;
    m_lineThrough = row + 1;
    showBand(*m_block->master);
}

void Pass::emitView(const ReportView &view, QPointF origin)
{
    if (m_progress)
        m_progress->advance();
    if (!m_emitting)
        return;
    const QRectF rect(origin, view.geometry.size());
    const double pen = view.frameWidth * MmPerPixel;
    auto add = [&](PreparedItem::Kind kind, const QRectF &r, QColor colour) {
        PreparedItem item;
        item.kind = kind;
        item.rect = r;
        item.color = colour.rgba();
        item.penWidth = float(pen);
        item.source = view.name;
        m_page->items.append(item);
        return &m_page->items.last();
    };

    switch (view.kind) {
    case ReportView::Kind::Kept: // kept for saving, not printed
        break;
    case ReportView::Kind::Line:
        add(PreparedItem::Kind::Line, rect, view.frameColor.toQColor());
        return;
    case ReportView::Kind::Rectangle:
        if (!view.fill.isNone())
            add(PreparedItem::Kind::Fill, rect, view.fill.toQColor());
        add(PreparedItem::Kind::Frame, rect, view.frameColor.toQColor());
        return;
    case ReportView::Kind::Text:
        break;
    }

    bool highlighted = false;
    if (!view.highlightCondition.isEmpty())
        highlighted = evaluateExpression(view.highlightCondition, view.name).isTrue();
    const ReportColor fill = highlighted && !view.highlightFill.isNone() ? view.highlightFill : view.fill;
    const ReportColor textColour
        = highlighted && !view.highlightFontColor.isNone() ? view.highlightFontColor : view.font.color;
    if (!fill.isNone())
        add(PreparedItem::Kind::Fill, rect, fill.toQColor());
    std::optional<ReportValue> value;
    const QString text = evaluateText(view, &value);
    if (!text.isEmpty()) {
        PreparedItem *item = add(PreparedItem::Kind::Text, rect.adjusted(TextGapX, TextGapY, -TextGapX, -TextGapY),
                                 textColour.isNone() ? QColor(Qt::black) : textColour.toQColor());
        item->text = text;
        // A text that is one number, amount or date, or is formatted as one, is a figure: one line,
        // never cut. Free text wraps and clips as the view says.
        const DisplayFormat::Kind format
            = view.displayFormat.isEmpty() ? DisplayFormat::Kind::Text : view.displayFormat.kind;
        item->figure
            = value.has_value() || format == DisplayFormat::Kind::Numeric || format == DisplayFormat::Kind::DateTime;
        item->wordWrap = view.wordWrap && !item->figure;
        item->alignment = quint16(int(view.alignment));
        item->font = quint16(m_result.fontIndex(view.font));
        item->value = std::move(value);
        item->data = m_dataBand;
    }
    if (view.frameLines) {
        const QColor colour = view.frameColor.toQColor();
        if (view.frameLines & FrameLeft)
            add(PreparedItem::Kind::Line, QRectF(rect.topLeft(), rect.bottomLeft()), colour);
        if (view.frameLines & FrameRight)
            add(PreparedItem::Kind::Line, QRectF(rect.topRight(), rect.bottomRight()), colour);
        if (view.frameLines & FrameTop)
            add(PreparedItem::Kind::Line, QRectF(rect.topLeft(), rect.topRight()), colour);
        if (view.frameLines & FrameBottom)
            add(PreparedItem::Kind::Line, QRectF(rect.bottomLeft(), rect.bottomRight()), colour);
    }
}

const MemoText &Pass::compiled(const ReportView &view)
{
    auto it = m_memos.find(&view);
    if (it == m_memos.end()) {
        it = m_memos.emplace(&view, MemoText::compile(view.text, m_dataSetNames, &m_names)).first;
        for (const MemoText::Segment &segment : it->second.segments()) {
            if (segment.error >= 0)
                warn(QStringLiteral("%1: %2").arg(view.name, it->second.error(segment)));
        }
    }
    return it->second;
}

// `single` receives the value when the text is one expression alone whose value is a number or a
// date-time.
QString Pass::evaluateText(const ReportView &view, std::optional<ReportValue> *single)
{
    const MemoText &memo = compiled(view);
    const bool alone = single && memo.segments().size() == 1;
    QString out;
    for (const MemoText::Segment &segment : memo.segments()) {
        if (!segment.isExpression) {
            out += memo.text(segment);
            continue;
        }
        if (segment.root < 0) {
            out += MemoText::errorMarker();
            continue;
        }
        try {
            const ReportValue value = memo.expression(segment).evaluate(*this);
            out += view.displayFormat.format(value);
            if (alone && (value.isNumeric() || value.type() == ReportValue::Type::DateTime))
                *single = value;
        } catch (const ExpressionError &e) {
            warn(QStringLiteral("%1: %2").arg(view.name, e.message()));
            out += MemoText::errorMarker();
        }
    }
    return out;
}

// A condition or variable expression; a failure is a warning and a null value.
ReportValue Pass::evaluateExpression(const QString &text, const QString &where)
{
    try {
        auto it = m_expressions.constFind(text);
        if (it == m_expressions.cend())
            it = m_expressions.insert(text, Expression::parse(text, m_dataSetNames));
        return it->evaluate(*this);
    } catch (const ExpressionError &e) {
        warn(QStringLiteral("%1: %2").arg(where, e.message()));
        return {};
    }
}

ReportValue Pass::field(const QString &dataSetName, const QString &fieldName)
{
    const ReportDataSet *set = dataSet(dataSetName);
    if (!set)
        throw ExpressionError(ReportTexts::text(ReportTexts::ErrUnknownDataSet).arg(dataSetName));
    const int column = set->fieldIndex(fieldName);
    if (column < 0)
        throw ExpressionError(ReportTexts::text(ReportTexts::ErrUnknownField).arg(dataSetName, fieldName));
    if (set->rowCount() == 0)
        return {};
    const int row = qBound(0, m_rowOf.value(set, 0), set->rowCount() - 1);
    return set->row(row).at(column);
}

ReportValue Pass::variable(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("page#") || lower == QLatin1String("page"))
        return qint64(m_result.pages.size());
    if (lower == QLatin1String("totalpages#") || lower == QLatin1String("totalpages"))
        return qint64(m_totalPages);
    if (lower == QLatin1String("date"))
        return naiveDateTime(m_now.date(), QTime(0, 0));
    if (lower == QLatin1String("time"))
        return naiveDateTime(QDate(1899, 12, 30), m_now.time());
    if (lower == QLatin1String("line"))
        return m_line;
    if (lower == QLatin1String("line#"))
        return m_lineThrough;
    const auto expression = m_template.variable(name);
    if (!expression)
        throw ExpressionError(ReportTexts::text(ReportTexts::ErrUnknownVariable).arg(name));
    if (m_variableDepth >= MaxVariableDepth)
        throw ExpressionError(ReportTexts::text(ReportTexts::ErrVariableLoop).arg(name));
    auto it = m_expressions.constFind(*expression);
    if (it == m_expressions.cend())
        it = m_expressions.insert(*expression, Expression::parse(*expression, m_dataSetNames));
    ++m_variableDepth;
    const auto leave = qScopeGuard([this] { --m_variableDepth; });
    return it->evaluate(*this);
}

ReportValue Pass::aggregate(Aggregate function, const Expression *argument, const QString &bandName, int)
{
    const QString functionName = ExpressionFunctionInfo::of(function).name;
    if (!m_plan)
        throw ExpressionError(ReportTexts::text(ReportTexts::ErrNotInGroupCondition).arg(functionName));
    // The band named, or the master band in scope (the first of the page when none is).
    const ReportBand *band = nullptr;
    const Block *block = nullptr;
    for (const Block &b : m_plan->blocks) {
        if ((bandName.isEmpty() && (m_block ? &b == m_block : !block))
            || b.master->name.compare(bandName, Qt::CaseInsensitive) == 0) {
            block = &b;
            band = b.master;
        }
    }
    if (!band)
        throw ExpressionError(ReportTexts::text(ReportTexts::ErrNoDataBand).arg(functionName, bandName));
    const ReportDataSet *set = block->rows;
    int first = 0, end = set ? set->rowCount() : 0;
    // The rows of the section or page in scope when the band is the one being printed; all rows otherwise.
    if (block == m_scopeBlock) {
        first = m_scopeFirst;
        end = m_scopeEnd;
    }
    if (function == Aggregate::Count)
        return qint64(qMax(0, end - first));

    ReportValue result;
    qint64 count = 0;
    const auto restoreRow = qScopeGuard([this, set, saved = m_rowOf.value(set, 0)] { m_rowOf[set] = saved; });
    for (int row = first; row < end; ++row) {
        m_rowOf[set] = row;
        const ReportValue value = argument->evaluate(*this);
        if (value.isNull())
            continue;
        ++count;
        if (result.isNull()) {
            result = value;
        } else if (function == Aggregate::Sum || function == Aggregate::Avg) {
            result = Expression::add(result, value);
        } else if (function == Aggregate::Min ? ReportValue::compare(value, result) < 0
                                              : ReportValue::compare(value, result) > 0) {
            result = value;
        }
    }
    if (function == Aggregate::Sum && result.isNull())
        return qint64(0);
    if (function == Aggregate::Avg)
        return count ? ReportValue(result.toDouble() / double(count)) : ReportValue();
    return result;
}

// Where the block's groups break, per row: the outermost group whose condition's value changes at
// that row (an exact change: value and type), 0 for the first row, the number of groups when none
// changes. A condition that cannot be read is warned of and reads as null.
std::vector<int> computeBreakLevels(const Block &block, Pass &pass)
{
    const int levels = int(block.headers.size());
    const int rowCount = block.rows->rowCount();
    std::vector<int> breakLevel(rowCount, levels);
    std::vector<ReportValue> previous(levels);
    std::vector<Expression> conditions(levels);
    for (int k = 0; k < levels; ++k) {
        try {
            conditions[k] = Expression::parse(block.headers[k]->condition, pass.dataSetNames());
        } catch (const ExpressionError &e) {
            pass.warn(QStringLiteral("%1: %2").arg(block.headers[k]->name, e.message()));
        }
    }
    for (int row = 0; row < rowCount; ++row) {
        int level = levels;
        for (int k = levels - 1; k >= 0; --k) {
            ReportValue value;
            try {
                value = pass.valueAt(block.rows, row, conditions[k]);
            } catch (const ExpressionError &e) {
                pass.warn(QStringLiteral("%1: %2").arg(block.headers[k]->name, e.message()));
            }
            if (row == 0 || !(value == previous[k]) || value.type() != previous[k].type())
                level = k;
            previous[k] = value;
        }
        breakLevel[row] = row == 0 ? 0 : level;
    }
    return breakLevel;
}

// About how many views a pass reaches: each band's once, a data band's once per row.
qint64 estimatedViews(const std::vector<PagePlan> &plans)
{
    qint64 views = 0;
    for (const PagePlan &plan : plans) {
        views += plan.page->overlay.size();
        for (const auto &band : plan.page->bands)
            views += band->views.size();
        for (const Block &block : plan.blocks) {
            if (block.rows)
                views += qint64(block.rows->rowCount()) * block.master->views.size();
        }
    }
    return views;
}

// The bands of each template page, grouped as the engine runs them.
std::vector<PagePlan> planPages(const ReportTemplate &tpl, Pass &pass)
{
    std::vector<PagePlan> plans;
    for (const auto &page : tpl.pages) {
        PagePlan plan;
        plan.page = page.get();
        std::vector<const ReportBand *> pendingHeaders;
        const ReportBand *pendingDataHeader = nullptr;
        Block *lastBlock = nullptr;
        int footersTaken = 0;
        for (const ReportBand *band : page->orderedBands()) {
            switch (band->type) {
            case BandType::ReportTitle:
                plan.title = band;
                break;
            case BandType::PageHeader:
                plan.pageHeader = band;
                break;
            case BandType::PageFooter:
                plan.pageFooter = band;
                break;
            case BandType::ReportSummary:
                plan.summary = band;
                break;
            case BandType::GroupHeader:
                pendingHeaders.push_back(band);
                lastBlock = nullptr;
                break;
            case BandType::MasterData: {
                Block block;
                block.master = band;
                block.headers = pendingHeaders;
                block.footers.assign(pendingHeaders.size(), nullptr);
                block.dataHeader = pendingDataHeader;
                pendingHeaders.clear();
                pendingDataHeader = nullptr;
                plan.blocks.push_back(block);
                lastBlock = &plan.blocks.back();
                footersTaken = 0;
                break;
            }
            case BandType::DataHeader:
                if (pendingDataHeader)
                    pass.warn(ReportTexts::text(ReportTexts::WarnDataHeaderAlone).arg(pendingDataHeader->name));
                pendingDataHeader = band;
                break;
            case BandType::DataFooter:
                if (lastBlock && !lastBlock->dataFooter)
                    lastBlock->dataFooter = band;
                else
                    pass.warn(ReportTexts::text(ReportTexts::WarnDataFooterAlone).arg(band->name));
                break;
            case BandType::GroupFooter:
                // Footers below a data band close its groups from the innermost out.
                if (lastBlock && footersTaken < int(lastBlock->headers.size())) {
                    lastBlock->footers[lastBlock->headers.size() - 1 - footersTaken] = band;
                    ++footersTaken;
                } else {
                    pass.warn(ReportTexts::text(ReportTexts::WarnGroupFooterAlone).arg(band->name));
                }
                break;
            }
        }
        if (pendingDataHeader)
            pass.warn(ReportTexts::text(ReportTexts::WarnDataHeaderAlone).arg(pendingDataHeader->name));
        for (const ReportBand *orphan : pendingHeaders)
            pass.warn(ReportTexts::text(ReportTexts::WarnGroupHeaderAlone).arg(orphan->name));
        plans.push_back(std::move(plan));
    }
    return plans;
}

} // namespace

ReportEngine::ReportEngine(const ReportTemplate &reportTemplate, DataSetRegistry &dataSets, const Clock &clock)
    : m_template(reportTemplate)
    , m_dataSets(dataSets)
    , m_clock(clock)
{
}

PreparedReport ReportEngine::prepare()
{
    const QDateTime now = m_clock.now();
    PreparedReport counting;
    Pass first(m_template, m_dataSets, m_drill, now, counting, false, 0);
    std::vector<PagePlan> plans = planPages(m_template, first);
    ProgressMeter progress(m_progress);
    qint64 blocks = 0;
    for (const PagePlan &plan : plans)
        blocks += qint64(plan.blocks.size());
    progress.phase(blocks, BreakLevelsDone);

    // Group breaks depend on the data alone: worked out once for both passes.
    for (PagePlan &plan : plans) {
        for (Block &block : plan.blocks) {
            progress.advance();
            if (block.master->dataSetName.isEmpty()) {
                first.warn(ReportTexts::text(ReportTexts::WarnNoDataSet).arg(block.master->name));
                continue;
            }
            block.rows = first.dataSet(block.master->dataSetName);
            if (!block.rows) {
                first.warn(ReportTexts::text(ReportTexts::WarnDataSetMissing)
                               .arg(block.master->name, block.master->dataSetName));
                continue;
            }
            block.breakLevel = computeBreakLevels(block, first);
        }
    }

    progress.phase(estimatedViews(plans), CountingDone);
    first.setProgress(&progress);
    first.run(plans);
    const int pageCount = int(counting.pages.size());
    PreparedReport result;
    result.warnings = counting.warnings;
    Pass second(m_template, m_dataSets, m_drill, now, result, true, pageCount);
    progress.phase(progress.done(), ProgressMeter::Steps);
    second.setProgress(&progress);
    second.run(plans);
    progress.finish();
    return result;
}

} // namespace quelt::report
