#pragma once

// The template model: what a report template holds, independent of how it is stored (.fr3,
// Fr3File) or prepared (ReportEngine). Positions and sizes are millimetres; a view's position is
// relative to its band's top-left corner, a band's to the page's printable area.

#include "DisplayFormat.h"
#include "OwnedList.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace quelt::report {

// A colour of a template: none (transparent), an RGB value, or a system colour by its index
// (window text, scroll bar, ...) resolved when printed.
class ReportColor
{
public:
    ReportColor() = default; // none
    static ReportColor rgb(QColor color);
    static ReportColor system(int index);
    // The stored integer: 0x00BBGGRR, a system colour with the high bit set (0x80000000 or
    // 0xFF000000 plus the index), 0x1FFFFFFF for none.
    static ReportColor fromStored(qint64 value);
    qint64 toStored() const;

    bool isNone() const { return !m_color.isValid() && m_system < 0; }
    int systemIndex() const { return m_system; }
    // The colour to paint; an invalid QColor for none.
    QColor toQColor() const;

    bool operator==(const ReportColor &) const = default;

private:
    QColor m_color;
    int m_system = -1;
};

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    ReportColor color = ReportColor::rgb(Qt::black);

    bool operator==(const ReportFont &) const = default;
};

enum class ObjectType {
    Report,
    Page,
    Band,
    View
};

// What the template file holds that the model does not: written back as it was read, so that a
// template made elsewhere loses nothing when it is saved here.
struct KeptElement
{
    QString xml; // the element as it stood in the file, from its '<' to its end
    int position = 0; // how many of the siblings the model holds stood before it
    bool operator==(const KeptElement &) const = default;
};
using KeptAttributes = QList<QPair<QString, QString>>; // name, value, in the file's order

// Anything of a template that has a name (findObject). The model's classes are values: the
// compiler writes their copies and comparisons, so a field added later is copied and compared too.
class ReportObject
{
public:
    virtual ~ReportObject() = default;
    virtual ObjectType objectType() const = 0;
    QString name;
    // Its attributes and child elements the model does not hold.
    KeptAttributes keptAttributes;
    QList<KeptElement> keptElements;

    bool operator==(const ReportObject &) const = default;

protected:
    ReportObject() = default;
    ReportObject(const ReportObject &) = default;
    ReportObject &operator=(const ReportObject &) = default;
};

enum FrameLine {
    FrameLeft = 1,
    FrameRight = 2,
    FrameTop = 4,
    FrameBottom = 8,
    FrameAll = 15
};

// A view on a band: a text (with expressions), a line, a rectangle, or an object of a kind the
// engine does not print (a bar code, a picture, ...), kept as it stood in the file.
class ReportView : public ReportObject
{
public:
    enum class Kind {
        Text,
        Line,
        Rectangle,
        Kept
    };

    ObjectType objectType() const override { return ObjectType::View; }
    bool operator==(const ReportView &) const = default;

    Kind kind = Kind::Text;
    // Millimetres from the band's top-left corner. A line runs from the top-left corner to the
    // bottom-right one (width or height zero for a horizontal or vertical rule).
    QRectF geometry;

    // Text
    QString text;
    ReportFont font;
    bool parentFont = true; // the band's (and so the page's) font instead of `font`
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    DisplayFormat displayFormat;
    QString highlightCondition; // when it holds, highlightFill and highlightFontColor apply
    ReportColor highlightFill;
    ReportColor highlightFontColor;

    // Text and rectangle: fill; text: frame lines (FrameLine bits); line and rectangle: their pen.
    ReportColor fill;
    int frameLines = 0;
    double frameWidth = 1; // in the template's pixels (1/96 inch)
    ReportColor frameColor = ReportColor::rgb(Qt::black);

    // Kept: its element's name and the element as read, with the name and geometry it was read
    // with. Saved as read but for the name and the position and size attributes that have changed.
    QString keptType;
    QString keptXml;
    QString keptName;
    QRectF keptGeometry;

    // On a page, outside the bands: how many of the page's bands stand before it in the file (all
    // of them unless it was read from between them).
    int bandsBefore = std::numeric_limits<int>::max();
};

// DataHeader and DataFooter belong to the master-data band below and above them: column headings
// before its first row, totals after its last.
enum class BandType {
    ReportTitle,
    PageHeader,
    GroupHeader,
    MasterData,
    GroupFooter,
    ReportSummary,
    PageFooter,
    DataHeader,
    DataFooter
};

class ReportBand : public ReportObject
{
public:
    ObjectType objectType() const override { return ObjectType::Band; }
    bool operator==(const ReportBand &) const = default;

    ReportView *findView(const QString &name) const;
    ReportView *addView(ReportView::Kind kind, const QString &name);

    BandType type = BandType::MasterData;
    double top = 0; // where the designer shows it: orders bands of the same page
    double height = 0;
    ReportFont font;
    bool parentFont = true;

    // MasterData: the data set by its name in the template.
    QString dataSetName;
    // GroupHeader: the expression whose value change starts a new section.
    QString condition;
    bool startNewPage = false; // each section after the first starts a new page
    bool drillDown = false; // in the preview the header opens and closes its section
    bool expandDrillDown = false; // drill-down sections start open
    bool showFooterIfDrillDown = false; // a closed section still shows its footer
    bool reprintOnNewPage
        = false; // GroupHeader, DataHeader: printed again at the top of every page its section runs on to
    bool keepTogether = false; // a section that would fit on an empty page is not split
    // MasterData: the footers that close sections after a row stay on that row's page (the row, or
    // the header of a closed section, moves to the next page with them).
    bool keepFooter = false;

    OwnedList<ReportView> views;
};

class ReportPage : public ReportObject
{
public:
    ObjectType objectType() const override { return ObjectType::Page; }
    bool operator==(const ReportPage &) const = default;

    ReportBand *findBand(const QString &name) const;
    ReportBand *addBand(BandType type, const QString &name);
    // The bands in the order the designer shows them (by top).
    std::vector<ReportBand *> orderedBands() const;
    // The paper as printed (the orientation applied to paperSize).
    QSizeF pageSize() const;
    // The printable width between the margins.
    double bandWidth() const { return pageSize().width() - margins.left() - margins.right(); }

    QSizeF paperSize{210, 297}; // portrait width x height
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10};
    ReportFont font;
    // Views placed on the page itself, outside any band: printed on every page (those the engine
    // prints), over what the bands print, at their position from the printable area's top-left corner.
    OwnedList<ReportView> overlay;

    OwnedList<ReportBand> bands;
};

struct ReportVariable
{
    QString name; // a leading blank marks a category: the variables after it belong to it
    QString expression; // evaluated where the variable is used
    KeptAttributes keptAttributes;
    bool isCategory() const { return name.startsWith(QLatin1Char(' ')); }
    bool operator==(const ReportVariable &) const = default;
};

class ReportTemplate : public ReportObject
{
public:
    ObjectType objectType() const override { return ObjectType::Report; }
    bool operator==(const ReportTemplate &) const = default;

    // The page, band or view of that name (exact), or nullptr.
    ReportObject *findObject(const QString &name) const;
    ReportBand *findBand(const QString &name) const;
    ReportPage *addPage(const QString &name);
    // Empties the template: no pages, variables, data sets or script.
    void clear();

    // Variables, by name without regard to letter case; categories are not variables.
    std::optional<QString> variable(const QString &name) const;
    // Sets the expression of a variable; a missing one is added at the end.
    void setVariable(const QString &name, const QString &expression);
    // A text as an expression that prints it: in single quotes, inner quotes doubled.
    static QString quotedText(const QString &text);

    QList<ReportVariable> variables;
    QStringList dataSetNames;
    // The attributes of a data set's entry the model does not hold, by the data set's name.
    QMap<QString, KeptAttributes> keptDataSetAttributes;
    // The elements of the data-set and variable lists that are no items, among the items held.
    QList<KeptElement> keptDataSetElements;
    QList<KeptElement> keptVariableElements;
    // The template's script, kept and saved as text. The engine never runs it.
    QString scriptText;
    OwnedList<ReportPage> pages;
};

} // namespace quelt::report
