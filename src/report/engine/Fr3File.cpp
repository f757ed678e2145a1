#include "Fr3File.h"

#include "Fr3Limits.h"

#include "core/texts/TextCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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

constexpr double PixelsPerMm = 96.0 / 25.4;

// Millimetres of a stored pixel value, on a micrometre grid so that saving and loading again gives
// the very same positions.
double pixelsToMm(double pixels)
{
    return std::round(pixels / PixelsPerMm * 1e6) / 1e6;
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

QString pixels(double mm)
{
    return number(mm * PixelsPerMm);
}

const QStringList &bandElements()
{
    static const QStringList names{
        QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxPageHeader"), QStringLiteral("TfrxGroupHeader"),
        QStringLiteral("TfrxMasterData"),  QStringLiteral("TfrxGroupFooter"), QStringLiteral("TfrxReportSummary"),
        QStringLiteral("TfrxPageFooter"), QStringLiteral("TfrxHeader"),      QStringLiteral("TfrxFooter")};
    return names; // in the order of BandType
}

// Attributes that only the designer uses: passed over without a warning.
bool isBookkeeping(const QString &attribute)
{
    static const QSet<QString> names{
        QStringLiteral("Version"), QStringLiteral("DotMatrixReport"), QStringLiteral("IniFile"),
        QStringLiteral("ScriptLanguage"), QStringLiteral("StoreInDFM"), QStringLiteral("HGuides.Text"),
        QStringLiteral("VGuides.Text"), QStringLiteral("PaperSize"), QStringLiteral("ColumnWidth"),
        QStringLiteral("ColumnPositions.Text"), QStringLiteral("ColumnGap"), QStringLiteral("MirrorMode"),
        QStringLiteral("FillType"), QStringLiteral("FillGap.Top"), QStringLiteral("FillGap.Left"),
        QStringLiteral("FillGap.Bottom"), QStringLiteral("FillGap.Right"), QStringLiteral("Font.Charset"),
        QStringLiteral("AllowVectorExport"), QStringLiteral("DataSet"), QStringLiteral("Left"),
        QStringLiteral("Width"), QStringLiteral("RowCount"), QStringLiteral("IndexTag"),
        QStringLiteral("ShowHint"), QStringLiteral("Diagonal"), QStringLiteral("Highlight.Font.Charset"),
        QStringLiteral("Highlight.Font.Height"), QStringLiteral("Highlight.Font.Name"),
        QStringLiteral("Highlight.Font.Style"),
        QStringLiteral("DisplayFormat.ThousandSeparator"), QStringLiteral("GapX"), QStringLiteral("GapY"),
        QStringLiteral("PrintOptions.Printer"), QStringLiteral("PrintOptions.PrintOnSheet"),
        QStringLiteral("PreviewOptions.Buttons"), QStringLiteral("PreviewOptions.Zoom"),
        QStringLiteral("ReportOptions.CreateDate"), QStringLiteral("ReportOptions.LastChange"),
        QStringLiteral("ReportOptions.Description.Text"), QStringLiteral("ReportOptions.Author"),
        QStringLiteral("ReportOptions.Name"), QStringLiteral("EngineOptions.DoublePass"),
        QStringLiteral("EngineOptions.ConvertNulls"), QStringLiteral("PrintIfEmpty"), QStringLiteral("Frame.Style"),
        QStringLiteral("Restrictions"), QStringLiteral("Stretched")};
    return names.contains(attribute);
}

bool readBool(const QString &text)
{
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
    const int value = text.toInt(&ok);
    if (ok)
        return value;
    int bits = 0;
    QString inner = text;
    inner.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString &part : inner.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype index = names.indexOf(part.trimmed());
        if (index >= 0)
            bits |= 1 << index;
    }
    return bits;
}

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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw TemplateFileError(QStringLiteral("cannot open the template %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw TemplateFileError(tx(430).arg(path));
    }
    // Reads of a regular file never wait; blocking again keeps QFile's reads whole.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw TemplateFileError(QStringLiteral("cannot open the template %1: %2").arg(path, file.errorString()));
    }
#else
    if (!QFileInfo(path).isFile())
        throw TemplateFileError(tx(430).arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateFileError(QStringLiteral("cannot open the template %1: %2").arg(path, file.errorString()));
#endif
}

class Reader
{
public:
    explicit Reader(const QByteArray &xml)
        : m_xml(xml)
    {
    }

    Fr3File::Loaded run()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                throw TemplateFileError(QStringLiteral("the template holds a document type definition, which is not allowed"));
            if (token == QXmlStreamReader::StartElement) {
                if (m_xml.name() != QLatin1String("TfrxReport"))
                    throw TemplateFileError(QStringLiteral("the file is no report template (it starts with <%1>)")
                                                .arg(m_xml.name().toString()));
                readReport();
                break;
            }
        }
        if (m_xml.hasError())
            throw TemplateFileError(QStringLiteral("the template is not well-formed XML (line %1: %2)")
                                        .arg(m_xml.lineNumber())
                                        .arg(m_xml.errorString()));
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
            for (const auto &a : attributes)
                m_values.append({a.name().toString(), a.value().toString()});
        }
        std::optional<QString> take(const QString &name)
        {
            for (auto &v : m_values) {
                if (v.first == name) {
                    m_used.insert(name);
                    return v.second;
                }
            }
            return std::nullopt;
        }
        void finish(Reader &reader) const
        {
            for (const auto &v : m_values) {
                if (!m_used.contains(v.first) && !isBookkeeping(v.first))
                    reader.skip(m_element + QLatin1Char('.') + v.first);
            }
        }

    private:
        QString m_element;
        QList<QPair<QString, QString>> m_values;
        QSet<QString> m_used;
    };

    void skip(const QString &what)
    {
        if (!m_result.skipped.contains(what))
            m_result.skipped.append(what);
    }

    double mm(Attributes &a, const QString &name, double fallback)
    {
        return a.take(name) ? pixelsToMm(plainNumber(a, name, 0)) : fallback;
    }

    double plainNumber(Attributes &a, const QString &name, double fallback)
    {
        const auto text = a.take(name);
        if (!text)
            return fallback;
        bool ok = false;
        const double value = readNumber(*text, &ok);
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
        if (!ok) {
            skip(name + QLatin1Char('=') + *text);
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
        any = any || !(font.color == colourBefore);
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
        a.finish(*this);
        while (m_xml.readNextStartElement()) {
            const QString element = m_xml.name().toString();
            if (element == QLatin1String("Datasets"))
                readItems([this](Attributes &item) {
                    if (const auto name = item.take(QStringLiteral("DataSetName")))
                        m_result.report.dataSetNames.append(*name);
                });
            else if (element == QLatin1String("Variables"))
                readItems([this](Attributes &item) {
                    ReportVariable variable;
                    variable.name = item.take(QStringLiteral("Name")).value_or(QString());
                    variable.expression = item.take(QStringLiteral("Value")).value_or(QString());
                    m_result.report.variables.append(variable);
                });
            else if (element == QLatin1String("TfrxReportPage"))
                readPage();
            else if (element == QLatin1String("TfrxDataPage"))
                skipDataPage();
            else
                skipElement();
        }
    }

    template<typename Handler>
    void readItems(Handler handler)
    {
        const QString parent = m_xml.name().toString();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("item")) {
                skipElement();
                continue;
            }
            Attributes item(m_xml.attributes(), parent + QStringLiteral(".item"));
            handler(item);
            item.finish(*this);
            m_xml.skipCurrentElement();
        }
    }

    // The designer's data page holds the data components, which templates here do not carry; an
    // empty one is its usual placeholder.
    void skipDataPage()
    {
        while (m_xml.readNextStartElement())
            skipElement();
    }

    void skipElement()
    {
        skip(m_xml.name().toString());
        m_xml.skipCurrentElement();
    }

    void readPage()
    {
        ReportPage *page = m_result.report.addPage(QString());
        Attributes a(m_xml.attributes(), QStringLiteral("TfrxReportPage"));
        page->name = a.take(QStringLiteral("Name")).value_or(QString());
        page->paperSize.setWidth(plainNumber(a, QStringLiteral("PaperWidth"), 210));
        page->paperSize.setHeight(plainNumber(a, QStringLiteral("PaperHeight"), 297));
        // The stored paper size is already turned; keep the portrait form in the model.
        const QString orientation = a.take(QStringLiteral("Orientation")).value_or(QStringLiteral("poPortrait"));
        page->orientation = orientation == QLatin1String("poLandscape") ? QPageLayout::Landscape : QPageLayout::Portrait;
        page->margins = QMarginsF(plainNumber(a, QStringLiteral("LeftMargin"), 10), plainNumber(a, QStringLiteral("TopMargin"), 10),
                                  plainNumber(a, QStringLiteral("RightMargin"), 10),
                                  plainNumber(a, QStringLiteral("BottomMargin"), 10));
        readFont(a, page->font, nullptr);
        if (const auto frame = a.take(QStringLiteral("Frame.Typ")); frame && readSet(*frame, frameNames) != 0)
            skip(QStringLiteral("TfrxReportPage.Frame.Typ"));
        a.finish(*this);
        // The page's own views read as those of a band with the page's font and no data set.
        ReportBand onPage;
        onPage.font = page->font;
        while (m_xml.readNextStartElement()) {
            const QString element = m_xml.name().toString();
            const qsizetype type = bandElements().indexOf(element);
            if (type >= 0)
                readBand(*page, BandType(type));
            else if (const auto kind = viewKind(element))
                readView(onPage, *kind);
            else
                skipElement();
        }
        page->overlay = std::move(onPage.views);
    }

    static std::optional<ReportView::Kind> viewKind(const QString &element)
    {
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
        const QString element = m_xml.name().toString();
        Attributes a(m_xml.attributes(), element);
        ReportBand *band = page.addBand(type, a.take(QStringLiteral("Name")).value_or(QString()));
        band->top = mm(a, QStringLiteral("Top"), band->top);
        band->height = mm(a, QStringLiteral("Height"), 0);
        band->font = page.font;
        readFont(a, band->font, &band->parentFont);
        if (band->parentFont)
            band->font = page.font;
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
        if (const auto frame = a.take(QStringLiteral("Frame.Typ")); frame && readSet(*frame, frameNames) != 0)
            skip(element + QStringLiteral(".Frame.Typ"));
        a.finish(*this);
        while (m_xml.readNextStartElement()) {
            if (const auto kind = viewKind(m_xml.name().toString()))
                readView(*band, *kind);
            else
                skipElement();
        }
    }

    void readView(ReportBand &band, ReportView::Kind kind)
    {
        const QString element = m_xml.name().toString();
        Attributes a(m_xml.attributes(), element);
        ReportView *view = band.addView(kind, a.take(QStringLiteral("Name")).value_or(QString()));
        // Left, Width are bookkeeping on bands only; views need them.
        view->geometry = QRectF(mm(a, QStringLiteral("Left"), 0), mm(a, QStringLiteral("Top"), 0),
                                mm(a, QStringLiteral("Width"), 0), mm(a, QStringLiteral("Height"), 0));
        view->frameWidth = plainNumber(a, QStringLiteral("Frame.Width"), 1);
        view->frameColor = colour(a, QStringLiteral("Frame.Color"), view->frameColor);
        const ReportColor fill = colour(a, QStringLiteral("Color"), ReportColor());
        view->fill = colour(a, QStringLiteral("Fill.BackColor"), fill);
        if (const auto frame = a.take(QStringLiteral("Frame.Typ")))
            view->frameLines = readSet(*frame, frameNames);

        if (kind == ReportView::Kind::Rectangle) {
            const QString shape = a.take(QStringLiteral("Shape")).value_or(QStringLiteral("skRectangle"));
            if (shape != QLatin1String("skRectangle"))
                skip(element + QStringLiteral(".Shape=") + shape);
        }
        if (kind == ReportView::Kind::Line) {
            // A line's pen colour is its frame colour; older files give it as Color.
            if (!fill.isNone())
                view->frameColor = fill;
            view->fill = ReportColor();
        }
        if (kind == ReportView::Kind::Text)
            readText(a, band, *view);
        a.finish(*this);
        while (m_xml.readNextStartElement())
            skipElement();
    }

    void readText(Attributes &a, const ReportBand &band, ReportView &view)
    {
        view.font = band.font;
        readFont(a, view.font, &view.parentFont);
        if (view.parentFont)
            view.font = band.font;
        QString text = a.take(QStringLiteral("Text")).value_or(QString());
        // A field binding without its data set reads the band's.
        const auto dataField = a.take(QStringLiteral("DataField"));
        const QString dataSet = a.take(QStringLiteral("DataSetName")).value_or(band.dataSetName);
        if (text.isEmpty() && dataField && !dataSet.isEmpty())
            text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, *dataField);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        view.text = text;

        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        const QString hAlign = a.take(QStringLiteral("HAlign")).value_or(QStringLiteral("haLeft"));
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
        if (const auto wrap = a.take(QStringLiteral("WordWrap")))
            view.wordWrap = readBool(*wrap);

        const QString kind = a.take(QStringLiteral("DisplayFormat.Kind")).value_or(QStringLiteral("fkText"));
        view.displayFormat.formatString = a.take(QStringLiteral("DisplayFormat.FormatStr")).value_or(QString());
        view.displayFormat.decimalSeparator = a.take(QStringLiteral("DisplayFormat.DecimalSeparator")).value_or(QString());
        view.displayFormat.kind = kind == QLatin1String("fkNumeric")    ? DisplayFormat::Kind::Numeric
                                : kind == QLatin1String("fkDateTime") ? DisplayFormat::Kind::DateTime
                                : kind == QLatin1String("fkBoolean")  ? DisplayFormat::Kind::Boolean
                                                                      : DisplayFormat::Kind::Text;
        view.highlightCondition = a.take(QStringLiteral("Highlight.Condition")).value_or(QString());
        view.highlightFill = colour(a, QStringLiteral("Highlight.Color"), ReportColor());
        view.highlightFontColor = colour(a, QStringLiteral("Highlight.Font.Color"), ReportColor());
    }

    QXmlStreamReader m_xml;
    Fr3File::Loaded m_result;
    bool m_sawReport = false;
};

// --- writing

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString setText(int bits)
{
    return QString::number(bits);
}

void writeFont(QXmlStreamWriter &xml, const ReportFont &font)
{
    xml.writeAttribute(QStringLiteral("Font.Charset"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("Font.Color"), QString::number(font.color.toStored()));
    const double size = qBound(Fr3Limits::MinFontSize, font.pointSize, Fr3Limits::MaxFontSize);
    xml.writeAttribute(QStringLiteral("Font.Height"), QString::number(-qRound(size * 96.0 / 72.0)));
    xml.writeAttribute(QStringLiteral("Font.Name"), font.family);
    xml.writeAttribute(QStringLiteral("Font.Style"),
                       setText(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2 | int(font.strikeOut) << 3));
}

void writeView(QXmlStreamWriter &xml, const ReportView &view)
{
    static const char *const elements[] = {"TfrxMemoView", "TfrxLineView", "TfrxShapeView"};
    xml.writeStartElement(QString::fromLatin1(elements[int(view.kind)]));
    xml.writeAttribute(QStringLiteral("Name"), view.name);
    xml.writeAttribute(QStringLiteral("Left"), pixels(view.geometry.left()));
    xml.writeAttribute(QStringLiteral("Top"), pixels(view.geometry.top()));
    xml.writeAttribute(QStringLiteral("Width"), pixels(view.geometry.width()));
    xml.writeAttribute(QStringLiteral("Height"), pixels(view.geometry.height()));
    if (view.kind == ReportView::Kind::Text) {
        if (!view.parentFont)
            writeFont(xml, view.font);
        xml.writeAttribute(QStringLiteral("ParentFont"), boolText(view.parentFont));
        const Qt::Alignment h = view.alignment & Qt::AlignHorizontal_Mask;
        const Qt::Alignment v = view.alignment & Qt::AlignVertical_Mask;
        xml.writeAttribute(QStringLiteral("HAlign"), h == Qt::AlignRight     ? QStringLiteral("haRight")
                                                     : h == Qt::AlignHCenter ? QStringLiteral("haCenter")
                                                     : h == Qt::AlignJustify ? QStringLiteral("haBlock")
                                                                             : QStringLiteral("haLeft"));
        xml.writeAttribute(QStringLiteral("VAlign"), v == Qt::AlignBottom    ? QStringLiteral("vaBottom")
                                                     : v == Qt::AlignVCenter ? QStringLiteral("vaCenter")
                                                                             : QStringLiteral("vaTop"));
        xml.writeAttribute(QStringLiteral("WordWrap"), boolText(view.wordWrap));
        if (view.displayFormat.kind != DisplayFormat::Kind::Text) {
            static const char *const kinds[] = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
            if (!view.displayFormat.decimalSeparator.isEmpty())
                xml.writeAttribute(QStringLiteral("DisplayFormat.DecimalSeparator"), view.displayFormat.decimalSeparator);
            xml.writeAttribute(QStringLiteral("DisplayFormat.FormatStr"), view.displayFormat.formatString);
            xml.writeAttribute(QStringLiteral("DisplayFormat.Kind"), QString::fromLatin1(kinds[int(view.displayFormat.kind)]));
        }
        if (!view.highlightCondition.isEmpty()) {
            xml.writeAttribute(QStringLiteral("Highlight.Color"), QString::number(view.highlightFill.toStored()));
            xml.writeAttribute(QStringLiteral("Highlight.Condition"), view.highlightCondition);
            if (!view.highlightFontColor.isNone())
                xml.writeAttribute(QStringLiteral("Highlight.Font.Color"), QString::number(view.highlightFontColor.toStored()));
        }
        QString text = view.text;
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
        xml.writeAttribute(QStringLiteral("Text"), text);
    }
    if (view.kind != ReportView::Kind::Line)
        xml.writeAttribute(QStringLiteral("Fill.BackColor"), QString::number(view.fill.toStored()));
    xml.writeAttribute(QStringLiteral("Frame.Color"), QString::number(view.frameColor.toStored()));
    xml.writeAttribute(QStringLiteral("Frame.Typ"), setText(view.frameLines));
    xml.writeAttribute(QStringLiteral("Frame.Width"), number(view.frameWidth));
    xml.writeEndElement();
}

void writeBand(QXmlStreamWriter &xml, const ReportPage &page, const ReportBand &band)
{
    xml.writeStartElement(bandElements().at(int(band.type)));
    xml.writeAttribute(QStringLiteral("Name"), band.name);
    xml.writeAttribute(QStringLiteral("Height"), pixels(band.height));
    xml.writeAttribute(QStringLiteral("Left"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("Top"), pixels(band.top));
    xml.writeAttribute(QStringLiteral("Width"), pixels(page.bandWidth()));
    if (!band.parentFont)
        writeFont(xml, band.font);
    xml.writeAttribute(QStringLiteral("ParentFont"), boolText(band.parentFont));
    if (band.type == BandType::MasterData) {
        xml.writeAttribute(QStringLiteral("DataSet"), band.dataSetName);
        xml.writeAttribute(QStringLiteral("DataSetName"), band.dataSetName);
        xml.writeAttribute(QStringLiteral("KeepFooter"), boolText(band.keepFooter));
    }
    if (band.type == BandType::GroupHeader) {
        xml.writeAttribute(QStringLiteral("Condition"), band.condition);
        xml.writeAttribute(QStringLiteral("DrillDown"), boolText(band.drillDown));
        xml.writeAttribute(QStringLiteral("ExpandDrillDown"), boolText(band.expandDrillDown));
        xml.writeAttribute(QStringLiteral("KeepTogether"), boolText(band.keepTogether));
        xml.writeAttribute(QStringLiteral("ReprintOnNewPage"), boolText(band.reprintOnNewPage));
        xml.writeAttribute(QStringLiteral("ShowFooterIfDrillDown"), boolText(band.showFooterIfDrillDown));
        xml.writeAttribute(QStringLiteral("StartNewPage"), boolText(band.startNewPage));
    }
    if (band.type == BandType::DataHeader)
        xml.writeAttribute(QStringLiteral("ReprintOnNewPage"), boolText(band.reprintOnNewPage));
    for (const auto &view : band.views)
        writeView(xml, *view);
    xml.writeEndElement();
}

} // namespace

TemplateFileError::TemplateFileError(const QString &message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

QString Fr3File::Loaded::warning() const
{
    if (skipped.isEmpty())
        return {};
    return QStringLiteral("Parts of the template are not supported and were left out: %1").arg(skipped.join(QStringLiteral(", ")));
}

Fr3File::Loaded Fr3File::load(const QString &path)
{
    QFile file(path);
    openRegularFile(file, path);
    if (file.size() > MaxFileSize)
        throw TemplateFileError(QStringLiteral("the template %1 is larger than %2 MB").arg(path).arg(MaxFileSize / (1024 * 1024)));
    return read(file.read(MaxFileSize + 1));
}

Fr3File::Loaded Fr3File::read(const QByteArray &xml)
{
    if (xml.size() > MaxFileSize)
        throw TemplateFileError(QStringLiteral("the template is larger than %1 MB").arg(MaxFileSize / (1024 * 1024)));
    Loaded loaded = Reader(xml).run();
    Fr3Limits::check(loaded.report);
    return loaded;
}

QByteArray Fr3File::write(const ReportTemplate &report)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("TfrxReport"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("4.0"));
    if (!report.name.isEmpty())
        xml.writeAttribute(QStringLiteral("Name"), report.name);
    xml.writeAttribute(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"));
    xml.writeAttribute(QStringLiteral("ScriptText.Text"), report.scriptText);
    xml.writeStartElement(QStringLiteral("Datasets"));
    for (const QString &name : report.dataSetNames) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("DataSetName"), name);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Variables"));
    for (const ReportVariable &variable : report.variables) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("Name"), variable.name);
        if (!variable.isCategory())
            xml.writeAttribute(QStringLiteral("Value"), variable.expression);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    for (const auto &page : report.pages) {
        xml.writeStartElement(QStringLiteral("TfrxReportPage"));
        xml.writeAttribute(QStringLiteral("Name"), page->name);
        xml.writeAttribute(QStringLiteral("Orientation"),
                           page->orientation == QPageLayout::Landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"));
        const QSizeF size = page->pageSize();
        xml.writeAttribute(QStringLiteral("PaperWidth"), number(size.width()));
        xml.writeAttribute(QStringLiteral("PaperHeight"), number(size.height()));
        xml.writeAttribute(QStringLiteral("LeftMargin"), number(page->margins.left()));
        xml.writeAttribute(QStringLiteral("RightMargin"), number(page->margins.right()));
        xml.writeAttribute(QStringLiteral("TopMargin"), number(page->margins.top()));
        xml.writeAttribute(QStringLiteral("BottomMargin"), number(page->margins.bottom()));
        writeFont(xml, page->font);
        for (const ReportBand *band : page->orderedBands())
            writeBand(xml, *page, *band);
        for (const auto &view : page->overlay)
            writeView(xml, *view);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void Fr3File::save(const ReportTemplate &report, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TemplateFileError(QStringLiteral("cannot write the template %1: %2").arg(path, file.errorString()));
    file.write(write(report));
    if (!file.commit())
        throw TemplateFileError(QStringLiteral("cannot write the template %1: %2").arg(path, file.errorString()));
}

} // namespace quelt::report
