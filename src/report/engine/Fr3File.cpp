/*
 * Loads report templates from XML whose root is TfrxReport into a ReportTemplate, and saves them
 * again through Fr3Writer. Loading refuses anything but a regular file and caps its size. It
 * decodes the file whole into a QString, and Reader then walks it with QXmlStreamReader: report
 * attributes, then Datasets, Variables and pages, with each page's bands and views. Positions
 * stored in pixels become millimetres on a micrometre grid. Anything the model does not hold is
 * kept, either as attribute pairs or as the element's text cut from the decoded string together
 * with the count of modelled siblings before it; its name joins Loaded::skipped unless it is
 * designer bookkeeping. The result must pass Fr3Limits::check before it is returned.
 */
#include "Fr3File.h"

#include "Fr3Limits.h"
#include "Fr3Writer.h"

#include "core/texts/TextCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quelt::report {

namespace {

// Millimetres of a stored pixel value, on a micrometre grid so that saving and loading again gives
// the very same positions.
double onGrid(double mm)
{
    // Rounds to six decimals of a millimetre, so 12.3456789 becomes 12.345679 and the same pixel
    // value always maps to the same stored position.
    return std::round(mm * 1e6) / 1e6;
}

double pixelsToMm(double pixels)
{
    return onGrid(pixels / Fr3Writer::PixelsPerMm);
}

// Attributes that only the designer uses: passed over without a warning.
bool isBookkeeping(const QString &attribute)
{
    // The set is built once, on the first call, and names are compared exactly, case included.
    static const QSet<QString> names{QStringLiteral("Version"),
                                     QStringLiteral("DotMatrixReport"),
                                     QStringLiteral("IniFile"),
                                     QStringLiteral("ScriptLanguage"),
                                     QStringLiteral("StoreInDFM"),
                                     QStringLiteral("HGuides.Text"),
                                     QStringLiteral("VGuides.Text"),
                                     QStringLiteral("PaperSize"),
                                     QStringLiteral("ColumnWidth"),
                                     QStringLiteral("ColumnPositions.Text"),
                                     QStringLiteral("ColumnGap"),
                                     QStringLiteral("MirrorMode"),
                                     QStringLiteral("FillType"),
                                     QStringLiteral("FillGap.Top"),
                                     QStringLiteral("FillGap.Left"),
                                     QStringLiteral("FillGap.Bottom"),
                                     QStringLiteral("FillGap.Right"),
                                     QStringLiteral("Font.Charset"),
                                     QStringLiteral("AllowVectorExport"),
                                     QStringLiteral("DataSet"),
                                     QStringLiteral("Left"),
                                     QStringLiteral("Width"),
                                     QStringLiteral("RowCount"),
                                     QStringLiteral("IndexTag"),
                                     QStringLiteral("ShowHint"),
                                     QStringLiteral("Diagonal"),
                                     QStringLiteral("Highlight.Font.Charset"),
                                     QStringLiteral("Highlight.Font.Height"),
                                     QStringLiteral("Highlight.Font.Name"),
                                     QStringLiteral("Highlight.Font.Style"),
                                     QStringLiteral("DisplayFormat.ThousandSeparator"),
                                     QStringLiteral("GapX"),
                                     QStringLiteral("GapY"),
                                     QStringLiteral("PrintOptions.Printer"),
                                     QStringLiteral("PrintOptions.PrintOnSheet"),
                                     QStringLiteral("PreviewOptions.Buttons"),
                                     QStringLiteral("PreviewOptions.Zoom"),
                                     QStringLiteral("ReportOptions.CreateDate"),
                                     QStringLiteral("ReportOptions.LastChange"),
                                     QStringLiteral("ReportOptions.Description.Text"),
                                     QStringLiteral("ReportOptions.Author"),
                                     QStringLiteral("ReportOptions.Name"),
                                     QStringLiteral("EngineOptions.DoublePass"),
                                     QStringLiteral("EngineOptions.ConvertNulls"),
                                     QStringLiteral("PrintIfEmpty"),
                                     QStringLiteral("Frame.Style"),
                                     QStringLiteral("Restrictions"),
                                     QStringLiteral("Stretched")};
    return names.contains(attribute);
}

bool readBool(const QString &text)
{
    // Any other text, including the empty text of a missing attribute, reads as false.
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

// A number as the designer wrote it: "37.795", or "37,795" under a decimal-comma locale.
double readNumber(QString text, bool *ok)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.trimmed().toDouble(ok);
}

// A set written as a number ("5") or as names ("[fsBold,fsItalic]", "[ftLeft,ftTop]").
int readSet(const QString &text, const QStringList &names)
{
    bool ok = false;
    // A plain integer is taken as the stored bit set.
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    int bits = 0;
    QString inner = text;
    inner.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Bit i stands for the name at index i of names. With fontStyleNames, [fsBold,fsUnderline]
        // gives 1 | 4 = 5. Unlisted names are ignored, and text that is neither form yields 0.
        const qsizetype index = names.indexOf(part.trimmed());
        if (index >= 0)
            bits |= 1 << index;
    }
    return bits;
}

// The order of these lists fixes each name's bit in readSet.
const QStringList fontStyleNames{QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                                 QStringLiteral("fsStrikeOut")};
const QStringList frameNames{QStringLiteral("ftLeft"), QStringLiteral("ftRight"), QStringLiteral("ftTop"),
                             QStringLiteral("ftBottom")};

// Opens a template for reading. A FIFO, device or directory is refused without blocking: on Unix
// the file is opened non-blocking and looked at through its descriptor, so that what is looked at
// is what is read.
void openRegularFile(QFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    // The built-in templates are resources: in memory, never a FIFO.
    if (path.startsWith(QLatin1Char(':'))) {
        if (!file.open(QIODevice::ReadOnly))
            throw TemplateFileError(QStringLiteral("cannot open the template %1: %2").arg(path, file.errorString()));
        return;
    }
    // O_NONBLOCK keeps open from waiting on a FIFO that has no writer, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw TemplateFileError(
            QStringLiteral("cannot open the template %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info
    {};
    // Anything but a regular file, a directory or device included, is refused, and its descriptor
    // is closed first.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw TemplateFileError(tx(430).arg(path));
    }
    // Reads of a regular file never wait; blocking again keeps QFile's reads whole.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With AutoCloseHandle the QFile owns fd once open succeeds. If open fails, the descriptor is
    // still ours to close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw TemplateFileError(QStringLiteral("cannot open the template %1: %2").arg(path, file.errorString()));
    }
#else
    // Without descriptors, the file type is checked by path before opening.
    if (!QFileInfo(path).isFile())
        throw TemplateFileError(tx(430).arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateFileError(QStringLiteral("cannot open the template %1: %2").arg(path, file.errorString()));
#endif
}

// A single-use walker over one decoded template: run() builds Loaded as it reads and hands it out
// by move.
class Reader
{
public:
    // Reads decoded text, so that the reader's offsets are those of the text: what the model does
    // not hold is cut out of it as it stands.
    Reader(const QString &text, ProgressMeter &progress)
        : m_text(text)
        , m_xml(text)
        , m_progress(progress)
    {
    }

    Fr3File::Loaded run()
    {
        // Only the first start element is examined, and a DTD met before it is refused.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw TemplateFileError(
                    QStringLiteral("the template holds a document type definition, which is not allowed"));
            if (token == QXmlStreamReader::StartElement) {
                if (m_xml.name() != QLatin1String("TfrxReport"))
                    throw TemplateFileError(QStringLiteral("the file is no report template (it starts with <%1>)")
                                                .arg(m_xml.name().toString()));
                readReport();
                // readReport consumes the root element whole, so the loop ends there.
                break;
            }
        }
        // Malformed XML surfaces here: the readNextStartElement loops below stop at an error
        // instead of throwing, leaving it to this check.
        if (m_xml.hasError())
            throw TemplateFileError(QStringLiteral("the template is not well-formed XML (line %1: %2)")
                                        .arg(m_xml.lineNumber())
                                        .arg(m_xml.errorString()));
        // A text with no start element at all, including an empty one, is no template.
        if (!m_sawReport)
            throw TemplateFileError(QStringLiteral("the file is no report template"));
        return std::move(m_result);
    }

private:
    // The attributes of the current element; take() marks one as read, finish() lists the rest.
    class Attributes
    {
    public:
        Attributes(const QXmlStreamAttributes &attributes, QString element)
            : m_element(std::move(element))
        {
            // Every attribute is copied in file order, so finish() keeps the unread ones in the
            // order they stood.
            for (const auto &a : attributes)
                m_values.append({a.name().toString(), a.value().toString()});
        }
        // Marks a taken attribute as kept as it stood after all: named as skipped by finish() unless
        // `named` is false (honoured, or named already).
        void keep(const QString &name, bool named = true)
        {
            // With named true, finish() both keeps the attribute and names it as skipped.
            m_used.remove(name);
            if (!named)
                m_quiet.insert(name);
        }
        std::optional<QString> take(const QString &name)
        {
            // The first attribute of that name wins, and taking it again returns the same value.
            for (auto &v : m_values) {
                if (v.first == name) {
                    m_used.insert(name);
                    return v.second;
                }
            }
            return std::nullopt;
        }
        // Names what was not read as skipped, the designer's bookkeeping aside; returns all that was not
        // read, to be kept.
        KeptAttributes finish(Reader &reader) const
        {
            KeptAttributes kept;
            for (const auto &v : m_values) {
                if (m_used.contains(v.first))
                    continue;
                kept.append(v);
                // An unread attribute is always kept. It is named, as element.attribute, only when
                // it is neither bookkeeping nor quiet.
                if (!isBookkeeping(v.first) && !m_quiet.contains(v.first))
                    reader.skip(m_element + QLatin1Char('.') + v.first);
            }
            return kept;
        }

    private:
        QString m_element;
        QList<QPair<QString, QString>> m_values;
        QSet<QString> m_used;
        QSet<QString> m_quiet;
    };

    void skip(const QString &what)
    {
        // Each name is listed once, in the order it was first met.
        if (!m_result.skipped.contains(what))
            m_result.skipped.append(what);
    }

    double mm(Attributes &a, const QString &name, double fallback)
    {
        // take() only tests presence here and marks the attribute read; plainNumber takes it again
        // for its value. So a missing attribute returns fallback unconverted, while a present one
        // is converted from pixels.
        return a.take(name) ? pixelsToMm(plainNumber(a, name, 0)) : fallback;
    }

    double plainNumber(Attributes &a, const QString &name, double fallback)
    {
        const auto text = a.take(name);
        if (!text)
            return fallback;
        bool ok = false;
        const double value = readNumber(*text, &ok);
        // A present attribute that is no number fails the whole load, naming the line the reader
        // stands on.
        if (!ok)
            throw TemplateFileError(QStringLiteral("line %1: %2 is no number").arg(m_xml.lineNumber()).arg(name));
        return value;
    }

    ReportColor colour(Attributes &a, const QString &name, const ReportColor &fallback)
    {
        const auto text = a.take(name);
        if (!text)
            return fallback;
        bool ok = false;
        const qint64 value = text->trimmed().toLongLong(&ok);
        // A colour that is no number does not fail the load. It is named together with its value,
        // kept quietly among the kept attributes, and the fallback is used.
        if (!ok) {
            skip(name + QLatin1Char('=') + *text);
            a.keep(name, false);
            return fallback;
        }
        return ReportColor::fromStored(value);
    }

    void readFont(Attributes &a, ReportFont &font, bool *parentFont)
    {
        bool any = false;
        if (const auto name = a.take(QStringLiteral("Font.Name"))) {
            font.family = *name;
            any = true;
        }
        if (const auto height = a.take(QStringLiteral("Font.Height"))) {
            // Font.Height is in pixels and often negative: -13 gives 13 * 72 / 96 = 9.75, rounded
            // to 10 points. A Font.Size read afterwards wins when both are given.
            font.pointSize = std::round(std::fabs(height->toDouble()) * 72.0 / 96.0);
            any = true;
        }
        if (const auto size = a.take(QStringLiteral("Font.Size"))) {
            font.pointSize = size->toDouble();
            any = true;
        }
        if (const auto style = a.take(QStringLiteral("Font.Style"))) {
            const int bits = readSet(*style, fontStyleNames);
            font.bold = bits & 1;
            font.italic = bits & 2;
            font.underline = bits & 4;
            font.strikeOut = bits & 8;
            any = true;
        }
        const ReportColor colourBefore = font.color;
        font.color = colour(a, QStringLiteral("Font.Color"), font.color);
        // A colour counts as a font attribute only when it changed the colour, so a Font.Color
        // equal to the inherited one leaves any false.
        any = any || !(font.color == colourBefore);
        // An explicit ParentFont wins. Otherwise any font attribute of the element's own makes it
        // false, and with none it keeps its earlier value.
        if (parentFont) {
            if (const auto parent = a.take(QStringLiteral("ParentFont")))
                *parentFont = readBool(*parent);
            else if (any)
                *parentFont = false;
        }
    }

    void readReport()
    {
        m_sawReport = true;
        Attributes a(m_xml.attributes(), QStringLiteral("TfrxReport"));
        m_result.report.name = a.take(QStringLiteral("Name")).value_or(QString());
        if (const auto script = a.take(QStringLiteral("ScriptText.Text")))
            m_result.report.scriptText = *script;
        ReportTemplate &report = m_result.report;
        // The report's own attributes are finished before its children are read, so their skipped
        // names are listed first.
        report.keptAttributes = a.finish(*this);
        // The writer puts the data sets and the variables first, then the pages.
        int modelled = 0;
        while (m_xml.readNextStartElement()) {
            const QString element = m_xml.name().toString();
            if (element == QLatin1String("Datasets")) {
                readItems(report.keptDataSetElements, [this, &report](Attributes &item) {
                    const auto name = item.take(QStringLiteral("DataSetName"));
                    const KeptAttributes kept = item.finish(*this);
                    // An item without a DataSetName adds nothing to the model and is not counted;
                    // its other attributes were already named by finish().
                    if (!name)
                        return false;
                    report.dataSetNames.append(*name);
                    // Unread attributes are stored under the data-set name only when there are
                    // some.
                    if (!kept.isEmpty())
                        report.keptDataSetAttributes.insert(*name, kept);
                    return true;
                });
                ++modelled;
            } else if (element == QLatin1String("Variables")) {
                readItems(report.keptVariableElements, [this, &report](Attributes &item) {
                    ReportVariable variable;
                    variable.name = item.take(QStringLiteral("Name")).value_or(QString());
                    variable.expression = item.take(QStringLiteral("Value")).value_or(QString());
                    variable.keptAttributes = item.finish(*this);
                    report.variables.append(variable);
                    return true;
                });
                ++modelled;
            } else if (element == QLatin1String("TfrxReportPage")) {
                readPage();
                ++modelled;
            } else {
                // The designer's data page holds the data components, which templates here do not
                // use; an empty one is its usual placeholder: kept without a word.
                const bool dataPage = element == QLatin1String("TfrxDataPage");
                // A data page's own tag is not named as skipped, only the elements inside it. An
                // empty data page is therefore kept whole without adding a warning.
                report.keptElements.append({keepElement(dataPage ? Naming::Children : Naming::Element), modelled});
            }
        }
    }

    // The items of a list; the handler finishes an item and says whether the model holds it. Other
    // elements are kept among the items held.
    template<typename Handler>
    void readItems(QList<KeptElement> &kept, Handler handler)
    {
        // The list element's name is taken before its children are read, so items are named as
        // Datasets.item or Variables.item.
        const QString parent = m_xml.name().toString();
        int modelled = 0;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("item")) {
                kept.append({keepElement(), modelled});
                continue;
            }
            Attributes item(m_xml.attributes(), parent + QStringLiteral(".item"));
            if (handler(item))
                ++modelled;
            // Each item is consumed whole after its handler runs, so elements inside an item are
            // passed over unread.
            m_xml.skipCurrentElement();
        }
    }

    void skipElement()
    {
        skip(m_xml.name().toString());
        m_xml.skipCurrentElement();
    }

    enum class Naming {
        Element,
        Children
    };
    // The current element as it stands in the file, read past. It is named as skipped, or only the
    // elements inside it are.
    QString keepElement(Naming naming = Naming::Element)
    {
        // The reader stands after the start tag; no '<' can be inside it.
        const qsizetype start = m_text.lastIndexOf(QLatin1Char('<'), m_xml.characterOffset() - 1);
        if (naming == Naming::Element) {
            skip(m_xml.name().toString());
            m_xml.skipCurrentElement();
        } else {
            while (m_xml.readNextStartElement())
                skipElement();
        }
        // After skipping, the reader stands past the element's end, so the cut holds the start
        // tag, the content and the end tag exactly as they appear in the decoded text.
        return m_text.mid(start, m_xml.characterOffset() - start);
    }

    void readPage()
    {
        ReportPage *page = m_result.report.addPage(QString());
        Attributes a(m_xml.attributes(), QStringLiteral("TfrxReportPage"));
        page->name = a.take(QStringLiteral("Name")).value_or(QString());
        // Paper size and margins are plain millimetre numbers, not pixels. A missing one falls
        // back to the 210 by 297 mm A4 portrait size or to a 10 mm margin.
        page->paperSize.setWidth(plainNumber(a, QStringLiteral("PaperWidth"), 210));
        page->paperSize.setHeight(plainNumber(a, QStringLiteral("PaperHeight"), 297));
        // The stored paper size is already turned; keep the portrait form in the model.
        const QString orientation = a.take(QStringLiteral("Orientation")).value_or(QStringLiteral("poPortrait"));
        page->orientation
            = orientation == QLatin1String("poLandscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
        page->margins = QMarginsF(
            plainNumber(a, QStringLiteral("LeftMargin"), 10), plainNumber(a, QStringLiteral("TopMargin"), 10),
            plainNumber(a, QStringLiteral("RightMargin"), 10), plainNumber(a, QStringLiteral("BottomMargin"), 10));
        readFont(a, page->font, nullptr);
        // A page frame with any side set is kept and named as skipped. One with no sides, such as
        // 0 or [], is taken and dropped without a word.
        if (const auto frame = a.take(QStringLiteral("Frame.Typ")); frame && readSet(*frame, frameNames) != 0)
            a.keep(QStringLiteral("Frame.Typ"));
        page->keptAttributes = a.finish(*this);
        // The page's own views read as those of a band with the page's font and no data set.
        ReportBand onPage;
        onPage.font = page->font;
        // Bands and the page's own views, in the file's order.
        int modelled = 0;
        while (m_xml.readNextStartElement()) {
            const QString element = m_xml.name().toString();
            // The element's index in Fr3Writer::bandElements() is cast to BandType, which relies
            // on that list following the enum's order.
            const qsizetype type = Fr3Writer::bandElements().indexOf(element);
            if (type >= 0) {
                readBand(*page, BandType(type));
            } else if (const auto kind = viewKind(element)) {
                readView(onPage, *kind);
                // bandsBefore records how many bands precede the view in the file, which places it
                // among the bands.
                onPage.views.back()->bandsBefore = int(page->bands.size());
            } else if (isObject(element)) {
                readKeptView(onPage);
                onPage.views.back()->bandsBefore = int(page->bands.size());
            } else {
                // Other elements are kept as text, and continue leaves modelled unchanged, so
                // modelled counts only bands and views.
                page->keptElements.append({keepElement(), modelled});
                continue;
            }
            ++modelled;
        }
        // The page's own views end up in page->overlay, and the temporary band itself is dropped.
        page->overlay = std::move(onPage.views);
    }

    // An object of a kind the engine does not print (a bar code, a picture, ...), as opposed to a
    // band of such a kind.
    static bool isObject(const QString &element)
    {
        // TfrxPictureView is such an object; TfrxMasterData is not, because it does not end in
        // View.
        return element.startsWith(QLatin1String("Tfrx")) && element.endsWith(QLatin1String("View"));
    }

    static std::optional<ReportView::Kind> viewKind(const QString &element)
    {
        // Both memo kinds read as plain text views.
        if (element == QLatin1String("TfrxMemoView") || element == QLatin1String("TfrxSysMemoView"))
            return ReportView::Kind::Text;
        if (element == QLatin1String("TfrxLineView"))
            return ReportView::Kind::Line;
        if (element == QLatin1String("TfrxShapeView"))
            return ReportView::Kind::Rectangle;
        return std::nullopt;
    }

    void readBand(ReportPage &page, BandType type)
    {
        progressed();
        const QString element = m_xml.name().toString();
        Attributes a(m_xml.attributes(), element);
        ReportBand *band = page.addBand(type, a.take(QStringLiteral("Name")).value_or(QString()));
        // A band without a top goes under the one before, on the same grid as read positions.
        band->top = mm(a, QStringLiteral("Top"), onGrid(band->top));
        // A band without a Height is 0 mm tall.
        band->height = mm(a, QStringLiteral("Height"), 0);
        band->font = page.font;
        readFont(a, band->font, &band->parentFont);
        // With ParentFont set, the band's own font attributes are read and then replaced by the
        // page's font.
        if (band->parentFont)
            band->font = page.font;
        // Missing texts become empty, and missing flags read as false through readBool.
        band->dataSetName = a.take(QStringLiteral("DataSetName")).value_or(QString());
        band->condition = a.take(QStringLiteral("Condition")).value_or(QString());
        band->startNewPage = readBool(a.take(QStringLiteral("StartNewPage")).value_or(QString()));
        band->drillDown = readBool(a.take(QStringLiteral("DrillDown")).value_or(QString()));
        band->expandDrillDown = readBool(a.take(QStringLiteral("ExpandDrillDown")).value_or(QString()));
        band->showFooterIfDrillDown = readBool(a.take(QStringLiteral("ShowFooterIfDrillDown")).value_or(QString()));
        // Read only where the engine honours them: elsewhere they are named as skipped.
        if (type == BandType::DataHeader)
            band->reprintOnNewPage = readBool(a.take(QStringLiteral("ReprintOnNewPage")).value_or(QString()));
        if (type == BandType::GroupHeader) {
            band->reprintOnNewPage = readBool(a.take(QStringLiteral("ReprintOnNewPage")).value_or(QString()));
            band->keepTogether = readBool(a.take(QStringLiteral("KeepTogether")).value_or(QString()));
        }
        if (type == BandType::MasterData)
            band->keepFooter = readBool(a.take(QStringLiteral("KeepFooter")).value_or(QString()));
        // As on the page, only a frame with a side set is kept and named.
        if (const auto frame = a.take(QStringLiteral("Frame.Typ")); frame && readSet(*frame, frameNames) != 0)
            a.keep(QStringLiteral("Frame.Typ"));
        // finish() runs before the views are read, so band attributes are reported ahead of those
        // of its views.
        band->keptAttributes = a.finish(*this);
        while (m_xml.readNextStartElement()) {
            // Every child of a band becomes a view: known kinds are modelled, and anything else
            // becomes a Kept view rather than a kept element.
            if (const auto kind = viewKind(m_xml.name().toString()))
                readView(*band, *kind);
            else
                readKeptView(*band);
        }
    }

    // An object the engine does not print: kept whole, placed where it stands.
    void readKeptView(ReportBand &band)
    {
        progressed();
        const QString element = m_xml.name().toString();
        Attributes a(m_xml.attributes(), element);
        ReportView *view = band.addView(ReportView::Kind::Kept, a.take(QStringLiteral("Name")).value_or(QString()));
        // A missing or unreadable position reads as 0 and never fails the load, unlike mm().
        auto place = [&a](const QString &name) {
            bool ok = false;
            const double value = readNumber(a.take(name).value_or(QString()), &ok);
            return ok ? pixelsToMm(value) : 0.0;
        };
        view->geometry = QRectF(place(QStringLiteral("Left")), place(QStringLiteral("Top")),
                                place(QStringLiteral("Width")), place(QStringLiteral("Height")));
        view->keptType = element;
        view->keptName = view->name;
        view->keptGeometry = view->geometry;
        // These Attributes are never finished: keepElement names the whole element once, and the
        // cut text carries every attribute as written.
        view->keptXml = keepElement();
    }

    void readView(ReportBand &band, ReportView::Kind kind)
    {
        progressed();
        const QString element = m_xml.name().toString();
        Attributes a(m_xml.attributes(), element);
        ReportView *view = band.addView(kind, a.take(QStringLiteral("Name")).value_or(QString()));
        // Left, Width are bookkeeping on bands only; views need them.
        view->geometry = QRectF(mm(a, QStringLiteral("Left"), 0), mm(a, QStringLiteral("Top"), 0),
                                mm(a, QStringLiteral("Width"), 0), mm(a, QStringLiteral("Height"), 0));
        // Frame.Width is a plain number, not converted from pixels, and is 1 when missing.
        view->frameWidth = plainNumber(a, QStringLiteral("Frame.Width"), 1);
        view->frameColor = colour(a, QStringLiteral("Frame.Color"), view->frameColor);
        // Color is read first only as the fallback for Fill.BackColor, so Fill.BackColor wins when
        // both are given.
        const ReportColor fill = colour(a, QStringLiteral("Color"), ReportColor());
        view->fill = colour(a, QStringLiteral("Fill.BackColor"), fill);
        if (const auto frame = a.take(QStringLiteral("Frame.Typ")))
            view->frameLines = readSet(*frame, frameNames);

        if (kind == ReportView::Kind::Rectangle) {
            const QString shape = a.take(QStringLiteral("Shape")).value_or(QStringLiteral("skRectangle"));
            // The view stays a Rectangle, but any other shape is named with its value and kept
            // quietly.
            if (shape != QLatin1String("skRectangle")) {
                skip(element + QStringLiteral(".Shape=") + shape);
                a.keep(QStringLiteral("Shape"), false);
            }
        }
        if (kind == ReportView::Kind::Line) {
            // A line's pen colour is its frame colour; older files give it as Color.
            if (!fill.isNone())
                view->frameColor = fill;
            // A line has no fill, whatever Color or Fill.BackColor said.
            view->fill = ReportColor();
        }
        if (kind == ReportView::Kind::Text)
            readText(a, band, *view);
        view->keptAttributes = a.finish(*this);
        // Elements inside a view are kept with position 0, since nothing inside a view is
        // modelled.
        while (m_xml.readNextStartElement())
            view->keptElements.append({keepElement(), 0});
    }

    void readText(Attributes &a, const ReportBand &band, ReportView &view)
    {
        // The view starts from the band's font; for a view on the page, that is the page's font
        // through the temporary band.
        view.font = band.font;
        readFont(a, view.font, &view.parentFont);
        if (view.parentFont)
            view.font = band.font;
        QString text = a.take(QStringLiteral("Text")).value_or(QString());
        // A field binding without its data set reads the band's.
        // The binding is kept for the platform's designer.
        const auto dataField = a.take(QStringLiteral("DataField"));
        const QString dataSet = a.take(QStringLiteral("DataSetName")).value_or(band.dataSetName);
        // An empty Text with a DataField and a data set, the view's own or else the band's,
        // becomes an expression: DataSetName Orders and DataField Total give [Orders."Total"].
        if (text.isEmpty() && dataField && !dataSet.isEmpty())
            text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, *dataField);
        // Both are marked quiet whether or not they built the text, so they never appear in the
        // warning.
        a.keep(QStringLiteral("DataField"), false);
        a.keep(QStringLiteral("DataSetName"), false);
        // CR LF pairs in the text become single newlines.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        view.text = text;

        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        const QString hAlign = a.take(QStringLiteral("HAlign")).value_or(QStringLiteral("haLeft"));
        // Unknown or missing alignments fall back to left and top.
        if (hAlign == QLatin1String("haRight"))
            h = Qt::AlignRight;
        else if (hAlign == QLatin1String("haCenter"))
            h = Qt::AlignHCenter;
        else if (hAlign == QLatin1String("haBlock"))
            h = Qt::AlignJustify;
        const QString vAlign = a.take(QStringLiteral("VAlign")).value_or(QStringLiteral("vaTop"));
        if (vAlign == QLatin1String("vaBottom"))
            v = Qt::AlignBottom;
        else if (vAlign == QLatin1String("vaCenter"))
            v = Qt::AlignVCenter;
        view.alignment = h | v;
        // WordWrap changes the view only when present; otherwise the view's default stands.
        if (const auto wrap = a.take(QStringLiteral("WordWrap")))
            view.wordWrap = readBool(*wrap);

        const QString kind = a.take(QStringLiteral("DisplayFormat.Kind")).value_or(QStringLiteral("fkText"));
        view.displayFormat.formatString = a.take(QStringLiteral("DisplayFormat.FormatStr")).value_or(QString());
        view.displayFormat.decimalSeparator
            = a.take(QStringLiteral("DisplayFormat.DecimalSeparator")).value_or(QString());
        // Any other kind, a missing one included, is Text.
        view.displayFormat.kind = kind == QLatin1String("fkNumeric") ? DisplayFormat::Kind::Numeric
            : kind == QLatin1String("fkDateTime")                    ? DisplayFormat::Kind::DateTime
            : kind == QLatin1String("fkBoolean")                     ? DisplayFormat::Kind::Boolean
                                                                     : DisplayFormat::Kind::Text;
        view.highlightCondition = a.take(QStringLiteral("Highlight.Condition")).value_or(QString());
        // Highlight colours default to ReportColor() when missing.
        view.highlightFill = colour(a, QStringLiteral("Highlight.Color"), ReportColor());
        view.highlightFontColor = colour(a, QStringLiteral("Highlight.Font.Color"), ReportColor());
    }

    // How far the reading is, at each band and view.
    void progressed() { m_progress.reach(m_xml.characterOffset()); }

    // A reference: the text handed to the constructor must outlive the Reader, since keepElement
    // cuts kept elements out of it.
    const QString &m_text;
    QXmlStreamReader m_xml;
    ProgressMeter &m_progress;
    Fr3File::Loaded m_result;
    bool m_sawReport = false;
};

} // namespace

TemplateFileError::TemplateFileError(const QString &message)
    : QueltError(message)
{
}

QString Fr3File::Loaded::warning() const
{
    // With nothing skipped, the warning is an empty string.
    if (skipped.isEmpty())
        return {};
    return tx(438).arg(skipped.join(QStringLiteral(", ")));
}

Fr3File::Loaded Fr3File::load(const QString &path, ReportProgress *progress)
{
    QFile file(path);
    openRegularFile(file, path);
    // The size is checked before reading, so an oversized file is refused without being read.
    if (file.size() > MaxFileSize)
        throw TemplateFileError(
            QStringLiteral("the template %1 is larger than %2 MB").arg(path).arg(MaxFileSize / (1024 * 1024)));
    // At most one byte past the limit is read, so a file that grew after the size check still
    // fails the check in read().
    return read(file.read(MaxFileSize + 1), progress);
}

Fr3File::Loaded Fr3File::read(const QByteArray &xml, ReportProgress *progress)
{
    // The same limit holds for bytes handed in directly.
    if (xml.size() > MaxFileSize)
        throw TemplateFileError(QStringLiteral("the template is larger than %1 MB").arg(MaxFileSize / (1024 * 1024)));
    // Decoded first: what the model does not hold is kept as text cut from the file. The encoding
    // is the byte order mark's, the declaration's, or UTF-8.
    QString encoding;
    // A byte order mark decides first.
    if (const auto marked = QStringConverter::encodingForData(xml)) {
        encoding = QString::fromLatin1(QStringConverter::nameForEncoding(*marked));
    } else {
        // The first token of a throwaway reader is the document start, whose documentEncoding is
        // the XML declaration's encoding, empty when there is no declaration.
        QXmlStreamReader declaration(xml);
        declaration.readNext();
        encoding = declaration.documentEncoding().toString();
    }
    if (encoding.isEmpty())
        encoding = QStringLiteral("UTF-8");
    // An unknown encoding name gives an invalid decoder rather than a default one.
    QStringDecoder decoder(qPrintable(encoding));
    if (!decoder.isValid())
        throw TemplateFileError(QStringLiteral("the template's encoding %1 is not known").arg(encoding));
    const QString text = decoder(xml);
    // Bytes that do not fit the encoding fail the load instead of becoming replacement characters.
    if (decoder.hasError())
        throw TemplateFileError(
            QStringLiteral("the template is not well-formed XML (its characters are not %1)").arg(encoding));
    ProgressMeter meter(progress);
    // Progress runs over the decoded characters, matching the offsets Reader reports.
    meter.phase(text.size(), ProgressMeter::Steps);
    Loaded loaded = Reader(text, meter).run();
    // Limits are checked on the whole model after reading, and meter.finish() runs only when
    // nothing threw.
    Fr3Limits::check(loaded.report);
    meter.finish();
    return loaded;
}

QByteArray Fr3File::write(const ReportTemplate &report)
{
    return Fr3Writer::write(report);
}

void Fr3File::save(const ReportTemplate &report, const QString &path)
{
    // QSaveFile writes beside the target and replaces it only on commit, so a failed save leaves
    // the old template as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TemplateFileError(QStringLiteral("cannot write the template %1: %2").arg(path, file.errorString()));
    file.write(write(report));
    if (!file.commit())
        throw TemplateFileError(QStringLiteral("cannot write the template %1: %2").arg(path, file.errorString()));
}

} // namespace quelt::report
