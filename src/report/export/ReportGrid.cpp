#include "ReportGrid.h"

#include <QLocale>
#include <QVarLengthArray>

#include <charconv>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelt::report {

namespace {

// Sorted coordinates, one per cluster of values closer than the tolerance (its smallest).
QList<double> distinctEdges(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    QList<double> edges;
    for (double v : values) {
        if (edges.isEmpty() || v - edges.last() >= ReportGrid::Tolerance)
            edges.append(v);
    }
    return edges;
}

// The edge a coordinate belongs to: the last one not beyond it (within the tolerance).
int edgeIndex(const QList<double> &edges, double v)
{
    const auto it = std::upper_bound(edges.cbegin(), edges.cend(), v + ReportGrid::Tolerance / 2);
    return std::max(0, int(it - edges.cbegin()) - 1);
}

// How many edges from `first` on start inside [.., end): the columns or rows a text covers.
int spanTo(const QList<double> &edges, int first, double end)
{
    const auto it = std::lower_bound(edges.cbegin() + first, edges.cend(), end - ReportGrid::Tolerance / 2);
    return std::max(1, int(it - edges.cbegin()) - first);
}

bool isText(const PreparedItem &item)
{
    return item.kind == PreparedItem::Kind::Text && !item.text.isEmpty();
}

// Where a text lands, before its cell is made.
struct Placed
{
    const PreparedItem *item;
    int row;
    int column;
    int columnSpan;
    int rowSpan;
};

// Where the data bands' texts stand: a column's left edge and the right end of its texts.
struct ValueColumn
{
    double left = 0;
    double right = 0;
};

std::vector<ValueColumn> valueColumns(const PreparedReport &report)
{
    std::vector<double> lefts;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            if (isText(item) && item.data)
                lefts.push_back(item.rect.left());
        }
    }
    const QList<double> edges = distinctEdges(std::move(lefts));
    std::vector<ValueColumn> columns(size_t(edges.size()));
    for (qsizetype i = 0; i < edges.size(); ++i)
        columns[size_t(i)] = {edges.at(i), edges.at(i)};
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            if (isText(item) && item.data) {
                ValueColumn &column = columns[size_t(edgeIndex(edges, item.rect.left()))];
                column.right = std::max(column.right, item.rect.right());
            }
        }
    }
    return columns;
}

// The left edge each item of a page is placed by: its own, but a heading or another text that lies
// over one value column (overlapping at least half that column's width) and starts a little off it
// takes that column's edge, unless a text of its row starts there already.
std::vector<double> placedLefts(const PreparedPage &page, const std::vector<ValueColumn> &values)
{
    std::vector<double> lefts(size_t(page.items.size()));
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        const PreparedItem &item = page.items.at(i);
        lefts[size_t(i)] = item.rect.left();
        if (!isText(item) || item.data)
            continue;
        const ValueColumn *over = nullptr;
        int overlapped = 0;
        for (const ValueColumn &column : values) {
            const double overlap = std::min(item.rect.right(), column.right) - std::max(item.rect.left(), column.left);
            if (overlap > 0 && overlap >= (column.right - column.left) / 2) {
                over = &column;
                ++overlapped;
            }
        }
        if (overlapped != 1 || std::abs(over->left - item.rect.left()) < ReportGrid::Tolerance)
            continue;
        const bool taken = std::any_of(page.items.cbegin(), page.items.cend(), [&](const PreparedItem &other) {
            return &other != &item && isText(other) && std::abs(other.rect.left() - over->left) < ReportGrid::Tolerance
                && std::abs(other.rect.top() - item.rect.top()) < ReportGrid::Tolerance;
        });
        if (!taken)
            lefts[size_t(i)] = over->left;
    }
    return lefts;
}

// A value for every row and column of a page.
template<typename T>
class Table2D
{
public:
    Table2D(int rows, int columns, T value)
        : m_columns(size_t(columns))
        , m_cells(size_t(rows) * size_t(columns), value)
    {
    }
    T &at(int row, int column) { return m_cells[size_t(row) * m_columns + size_t(column)]; }
    const T &at(int row, int column) const { return m_cells[size_t(row) * m_columns + size_t(column)]; }

private:
    size_t m_columns;
    std::vector<T> m_cells;
};

// A page's texts on the rows of their top edges and the columns of their left edges, each with
// the rows and columns it would cover, in reading order (so a shared cell keeps its texts top to
// bottom, left to right; pages mostly come in that order already).
struct PagePlacing
{
    QList<double> rowTops;
    std::vector<double> bottoms; // per row, the lowest bottom of the texts starting in it
    std::vector<Placed> placed;
};

PagePlacing placeTexts(const PreparedPage &page, const std::vector<double> &itemLefts, const QList<double> &lefts)
{
    PagePlacing result;
    std::vector<double> tops;
    tops.reserve(size_t(page.items.size()));
    for (const PreparedItem &item : page.items) {
        if (isText(item))
            tops.push_back(item.rect.top());
    }
    result.rowTops = distinctEdges(std::move(tops));
    result.bottoms.assign(size_t(result.rowTops.size()), 0);
    result.placed.reserve(size_t(page.items.size()));
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        const PreparedItem &item = page.items.at(i);
        if (!isText(item))
            continue;
        Placed p{&item, edgeIndex(result.rowTops, item.rect.top()), edgeIndex(lefts, itemLefts[size_t(i)]), 1, 1};
        p.columnSpan = spanTo(lefts, p.column, item.rect.right());
        p.rowSpan = spanTo(result.rowTops, p.row, item.rect.bottom());
        result.bottoms[size_t(p.row)] = std::max(result.bottoms[size_t(p.row)], item.rect.bottom());
        result.placed.push_back(p);
    }
    const auto reading
        = [](const Placed &a, const Placed &b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
    if (!std::is_sorted(result.placed.begin(), result.placed.end(), reading))
        std::stable_sort(result.placed.begin(), result.placed.end(), reading);
    return result;
}

// Cuts each text's spans short of positions where another text starts or that an earlier text
// covers. Returns, per text, the earlier text whose cell it shares (it starts in that cell), or -1.
std::vector<int> cutSpans(std::vector<Placed> &placed, int rows, int columns)
{
    Table2D<int> start(rows, columns, -1); // the first text starting at a position
    for (size_t i = 0; i < placed.size(); ++i) {
        int &first = start.at(placed[i].row, placed[i].column);
        if (first < 0)
            first = int(i);
    }
    Table2D<int> owner(rows, columns, -1); // the text covering a position
    const auto free = [&](int r, int c) { return owner.at(r, c) < 0 && start.at(r, c) < 0; };
    std::vector<int> sharedWith(placed.size(), -1);
    for (size_t i = 0; i < placed.size(); ++i) {
        Placed &cell = placed[i];
        if (const int first = owner.at(cell.row, cell.column); first >= 0) {
            sharedWith[i] = first;
            continue;
        }
        int span = 1;
        while (span < cell.columnSpan && free(cell.row, cell.column + span))
            ++span;
        cell.columnSpan = span;
        const auto rowFree = [&](int r) {
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c) {
                if (!free(r, c))
                    return false;
            }
            return true;
        };
        int down = 1;
        while (down < cell.rowSpan && cell.row + down < rows && rowFree(cell.row + down))
            ++down;
        cell.rowSpan = down;
        for (int r = cell.row; r < cell.row + down; ++r) {
            for (int c = cell.column; c < cell.column + span; ++c)
                owner.at(r, c) = int(i);
        }
    }
    return sharedWith;
}

// The cells of the kept texts, row after row (the texts are in reading order), and how many start
// in each row; a text sharing a cell joins the one made before it.
struct PageCells
{
    std::vector<GridCell> cells;
    std::vector<size_t> perRow;
};

PageCells makeCells(const std::vector<Placed> &placed, const std::vector<int> &sharedWith, int rows)
{
    PageCells result;
    std::vector<GridCell> &cells = result.cells;
    result.perRow.assign(size_t(rows), 0);
    cells.reserve(placed.size());
    std::vector<size_t> made(placed.size(), 0);
    for (size_t i = 0; i < placed.size(); ++i) {
        const Placed &p = placed[i];
        if (sharedWith[i] >= 0) {
            GridCell &shared = cells[made[size_t(sharedWith[i])]];
            shared.text += QLatin1Char('\n') + p.item->text;
            shared.value.reset();
            continue;
        }
        made[i] = cells.size();
        ++result.perRow[size_t(p.row)];
        GridCell &cell = cells.emplace_back();
        cell.column = p.column;
        cell.columnSpan = p.columnSpan;
        cell.rowSpan = p.rowSpan;
        cell.text = p.item->text;
        cell.value = p.item->value;
        cell.alignment = p.item->alignment;
        cell.font = p.item->font;
    }
    return result;
}

// The rows over the page's cells: each its top, its height (to the next row, or the bottom of its
// lowest text) and the cells that start in it.
GridPage makeRows(const PagePlacing &placing, PageCells cells)
{
    const int rows = int(placing.rowTops.size());
    GridPage result;
    result.rows.resize(rows);
    auto store = std::make_shared<std::vector<GridCell>>(std::move(cells.cells));
    size_t first = 0;
    for (int r = 0; r < rows; ++r) {
        GridRow &row = result.rows[r];
        row.top = placing.rowTops[r];
        row.height = (r + 1 < rows ? placing.rowTops[r + 1] : placing.bottoms[size_t(r)]) - placing.rowTops[r];
        row.cells = std::span<const GridCell>(store->data() + first, cells.perRow[size_t(r)]);
        first += cells.perRow[size_t(r)];
    }
    result.cells = std::move(store);
    return result;
}

// Lays one page's texts on the rows of their top edges, cutting spans that would overlap and
// sharing a cell between texts that start in it.
GridPage buildPage(const PreparedPage &page, const std::vector<double> &itemLefts, const QList<double> &lefts)
{
    PagePlacing placing = placeTexts(page, itemLefts, lefts);
    const std::vector<int> sharedWith = cutSpans(placing.placed, int(placing.rowTops.size()), int(lefts.size()));
    return makeRows(placing, makeCells(placing.placed, sharedWith, int(placing.rowTops.size())));
}

} // namespace

ReportGrid ReportGrid::build(const PreparedReport &report)
{
    ReportGrid grid;
    const std::vector<ValueColumn> values = valueColumns(report);
    std::vector<std::vector<double>> itemLefts;
    itemLefts.reserve(size_t(report.pages.size()));
    std::vector<double> lefts;
    double right = 0;
    for (const PreparedPage &page : report.pages) {
        itemLefts.push_back(placedLefts(page, values));
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const PreparedItem &item = page.items.at(i);
            if (!isText(item))
                continue;
            lefts.push_back(itemLefts.back()[size_t(i)]);
            right = std::max(right, item.rect.right());
        }
    }
    grid.m_lefts = distinctEdges(std::move(lefts));
    for (int i = 0; i < grid.m_lefts.size(); ++i) {
        const double next = i + 1 < grid.m_lefts.size() ? grid.m_lefts.at(i + 1) : right;
        grid.m_widths.append(std::max(next - grid.m_lefts.at(i), Tolerance));
    }
    grid.m_pages.reserve(report.pages.size());
    for (qsizetype p = 0; p < report.pages.size(); ++p)
        grid.m_pages.append(buildPage(report.pages.at(p), itemLefts[size_t(p)], grid.m_lefts));
    return grid;
}

int ReportGrid::rowCount() const
{
    int count = 0;
    for (const GridPage &page : m_pages)
        count += int(page.rows.size());
    return count;
}

CoveredCells::CoveredCells(const GridPage &page, int columns)
    : m_columns(columns)
    , m_covered(size_t(page.rows.size()) * size_t(columns), false)
{
    for (int r = 0; r < page.rows.size(); ++r) {
        for (const GridCell &cell : page.rows.at(r).cells) {
            for (int dr = 0; dr < cell.rowSpan; ++dr) {
                for (int dc = 0; dc < cell.columnSpan; ++dc) {
                    if (dr || dc)
                        m_covered[size_t(r + dr) * size_t(columns) + size_t(cell.column + dc)] = true;
                }
            }
        }
    }
}

namespace {

// The default locale's signs, looked up once per locale rather than once per cell.
struct NumberSigns
{
    QLocale locale;
    QChar group;
    QChar point;
    QString minus;
    bool loaded = false;
};

const NumberSigns &numberSigns()
{
    thread_local NumberSigns signs;
    const QLocale locale;
    if (!signs.loaded || !(signs.locale == locale)) {
        signs.locale = locale;
        const QString group = locale.groupSeparator();
        const QString point = locale.decimalPoint();
        // Signs of more than one character are not taken apart from the digits.
        signs.group = group.size() == 1 ? group.at(0) : QChar();
        signs.point = point.size() == 1 ? point.at(0) : QChar();
        signs.minus = locale.negativeSign();
        signs.loaded = true;
    }
    return signs;
}

std::optional<CellNumber> numberCell(const QString &text, double value)
{
    qsizetype first = 0;
    while (first < text.size() && !text.at(first).isDigit())
        ++first;
    qsizetype last = text.size() - 1;
    while (last >= first && !text.at(last).isDigit())
        --last;
    if (first > last || !std::isfinite(value))
        return std::nullopt;
    const NumberSigns &signs = numberSigns();
    CellNumber number;
    number.number = value;
    number.prefix = text.left(first);
    number.suffix = text.mid(last + 1);
    // The sign comes from the value itself.
    if (value < 0) {
        if (!number.prefix.startsWith(signs.minus))
            return std::nullopt;
        number.prefix.remove(0, signs.minus.size());
    }
    QVarLengthArray<char, 64> digits;
    qsizetype decimalAt = -1;
    for (qsizetype i = first; i <= last; ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(char(c.unicode()));
        } else if (decimalAt < 0 && !signs.group.isNull() && c == signs.group) {
            number.grouping = true;
        } else if (decimalAt < 0 && !signs.point.isNull() && c == signs.point) {
            decimalAt = digits.size();
            digits.append('.');
        } else {
            return std::nullopt; // another sign, or digits of another script
        }
    }
    number.decimals = decimalAt < 0 ? 0 : int(digits.size() - decimalAt - 1);
    double shown = 0;
    const auto read = std::from_chars(digits.cbegin(), digits.cend(), shown);
    // The text must show the value rounded to its decimals, or it said something else.
    if (read.ec != std::errc() || read.ptr != digits.cend()
        || std::abs(shown - std::abs(value)) > 0.5 * std::pow(10.0, -number.decimals) * (1 + 1e-9) + 1e-12)
        return std::nullopt;
    return number;
}

QString quoted(const QString &literal)
{
    if (literal.isEmpty())
        return {};
    QString escaped = literal;
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

std::optional<CellNumber> cellNumber(const GridCell &cell)
{
    if (!cell.value)
        return std::nullopt;
    const ReportValue &value = *cell.value;
    if (value.isNumeric())
        return numberCell(cell.text, value.toDouble());
    if (value.type() != ReportValue::Type::DateTime)
        return std::nullopt;
    const QDateTime dateTime = value.toDateTime();
    // Times of day alone sit on the zero date, which spreadsheets of 1900 cannot hold: keep the text.
    if (!dateTime.isValid() || dateTime.date() < QDate(1900, 3, 1))
        return std::nullopt;
    CellNumber number;
    number.kind = CellNumber::Kind::DateTime;
    number.dateTime = dateTime;
    number.withTime = dateTime.time() != QTime(0, 0);
    if (const std::optional<QList<DatePart>> parts = readDateParts(cell.text, dateTime);
        parts && dateFormatCode(*parts))
        number.dateParts = *parts;
    return number;
}

QString CellNumber::spreadsheetFormat() const
{
    if (kind == Kind::DateTime) {
        if (!dateParts.isEmpty())
            return dateFormatCode(dateParts).value_or(QString());
        return withTime ? QStringLiteral("yyyy-mm-dd hh:mm:ss") : QStringLiteral("yyyy-mm-dd");
    }
    QString format = grouping ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return quoted(prefix) + format + quoted(suffix);
}

} // namespace quelt::report
