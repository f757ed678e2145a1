/*
 * Serialises a ReportTemplate back to the platform's .fr3 XML. Fr3Writer::write runs a fresh
 * Writer, which streams through a QXmlStreamWriter into m_out: first the report element, then its
 * Datasets and Variables lists, then each page with its bands and views. What the model does not
 * interpret is put back where it stood. Kept attributes follow the modelled ones. Kept elements
 * are written as numbered comment markers, and once the document is complete each marker is
 * swapped for its raw XML. Band and view geometry is converted from millimetres to pixels, while
 * paper and margins stay in millimetres.
 */
#include "Fr3Writer.h"

#include "Fr3Limits.h"

#include <QRegularExpression>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

namespace quelt::report {

namespace {

QString number(double value)
{
    // Seventeen significant digits let any double read back to the same value, so a load followed
    // by a save keeps numbers exact.
    return QString::number(value, 'g', 17);
}

QString pixels(double mm)
{
    return number(mm * Fr3Writer::PixelsPerMm);
}

QString boolText(bool value)
{
    // The file spells booleans as True and False.
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString colourText(const ReportColor &colour)
{
    return QString::number(colour.toStored());
}

// The value the file gave an attribute the model does not hold, or the model's default.
QString keptOr(const KeptAttributes &kept, const QString &name, const QString &fallback)
{
    // This is a linear scan, so if the file repeated an attribute, the first entry with the name
    // wins.
    for (const auto &[keptName, value] : kept) {
        if (keptName == name)
            return value;
    }
    return fallback;
}

// The element's start tag with one attribute set: its value replaced where it stands, or the
// attribute added at the end.
QString withAttribute(const QString &element, const QString &name, const QString &value)
{
    // toHtmlEscaped covers &, <, > and the double quote. The apostrophe is escaped as well because
    // the value may land inside a single-quoted attribute.
    QString escaped = value.toHtmlEscaped();
    escaped.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    // The pattern steps over whole name=value pairs from the tag name, lazily. So it matches the
    // first attribute named exactly `name`, and never a name that merely appears inside another
    // value. Group 1 ends after the '=' and group 2 is the quoted value.
    const QRegularExpression pattern(
        QStringLiteral("^(<[^\\s/>]+(?:\\s+[^\\s=]+\\s*=\\s*(?:\"[^\"]*\"|'[^']*'))*?\\s+%1\\s*=\\s*)"
                       "(\"[^\"]*\"|'[^']*')")
            .arg(QRegularExpression::escape(name)));
    if (const QRegularExpressionMatch match = pattern.match(element); match.hasMatch()) {
        // The old quote character is reused, so a single-quoted value stays single-quoted.
        const QChar quote = match.captured(2).front();
        return match.captured(1) + quote + escaped + quote + element.mid(match.capturedEnd());
    }
    // The end of the start tag: the first '>' outside a quoted value.
    QChar quote;
    qsizetype end = 0;
    // Quotes are tracked, so a '>' inside a value does not end the tag. If no '>' is found, end
    // stays at the length of the text.
    for (; end < element.size(); ++end) {
        const QChar c = element.at(end);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            break;
        }
    }
    // For a self-closing tag the new attribute goes before the '/': <a x="1"/> becomes <a x="1"
    // Name="v"/>.
    if (end > 0 && element.at(end - 1) == QLatin1Char('/'))
        --end;
    return element.left(end) + QStringLiteral(" %1=\"%2\"").arg(name, escaped) + element.mid(end);
}

class Writer
{
public:
    Writer()
        : m_xml(&m_out)
    {
        m_xml.setAutoFormatting(true);
    }

    QByteArray run(const ReportTemplate &report)
    {
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("TfrxReport"));
        QXmlStreamAttributes a;
        // Version and ScriptLanguage come from the file when it gave them, and otherwise from
        // defaults. attributes() then skips them in the kept list because they are already
        // present.
        a.append(QStringLiteral("Version"),
                 keptOr(report.keptAttributes, QStringLiteral("Version"), QStringLiteral("4.0")));
        if (!report.name.isEmpty())
            a.append(QStringLiteral("Name"), report.name);
        a.append(QStringLiteral("ScriptLanguage"),
                 keptOr(report.keptAttributes, QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript")));
        a.append(QStringLiteral("ScriptText.Text"), report.scriptText);
        attributes(a, report.keptAttributes);

        // sibling counts the modelled children of TfrxReport in order: Datasets, Variables, then
        // each page. A kept element's position names the modelled sibling it stood before.
        int sibling = 0;
        kept(report.keptElements, sibling++);
        m_xml.writeStartElement(QStringLiteral("Datasets"));
        int items = 0;
        for (const QString &name : report.dataSetNames) {
            // Inside Datasets the same scheme is counted per item.
            kept(report.keptDataSetElements, items++);
            m_xml.writeStartElement(QStringLiteral("item"));
            QXmlStreamAttributes item;
            item.append(QStringLiteral("DataSetName"), name);
            attributes(item, report.keptDataSetAttributes.value(name));
            m_xml.writeEndElement();
        }
        // With rest set, kept items whose following item no longer exists are written at the end
        // rather than dropped.
        kept(report.keptDataSetElements, items, true);
        m_xml.writeEndElement();
        kept(report.keptElements, sibling++);
        m_xml.writeStartElement(QStringLiteral("Variables"));
        items = 0;
        for (const ReportVariable &variable : report.variables) {
            kept(report.keptVariableElements, items++);
            m_xml.writeStartElement(QStringLiteral("item"));
            QXmlStreamAttributes item;
            item.append(QStringLiteral("Name"), variable.name);
            // A category variable is written with its Name only.
            if (!variable.isCategory())
                item.append(QStringLiteral("Value"), variable.expression);
            attributes(item, variable.keptAttributes);
            m_xml.writeEndElement();
        }
        kept(report.keptVariableElements, items, true);
        m_xml.writeEndElement();
        for (const auto &page : report.pages) {
            kept(report.keptElements, sibling++);
            writePage(*page);
        }
        // After the last page, every kept element at this position or later is written, so none is
        // lost when pages were removed.
        kept(report.keptElements, sibling, true);
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
        return withKeptElements();
    }

private:
    // Writes the model's attributes, then the kept ones the model does not write itself.
    void attributes(QXmlStreamAttributes &written, const KeptAttributes &kept)
    {
        // Kept attributes are appended after the modelled ones, except any the model already
        // wrote.
        for (const auto &[name, value] : kept) {
            if (!written.hasAttribute(name))
                written.append(name, value);
        }
        m_xml.writeAttributes(written);
    }

    // The kept elements that stood before the modelled sibling `sibling`; with `rest`, also those
    // after it (their siblings are gone).
    void kept(const QList<KeptElement> &elements, int sibling, bool rest = false)
    {
        for (const KeptElement &element : elements) {
            if (element.position == sibling || (rest && element.position > sibling))
                raw(element.xml);
        }
    }

    // An element as it stood: a marker now, the element itself once the document is written.
    void raw(const QString &element)
    {
        // The marker carries an index into m_raw. The raw XML cannot go through the writer itself,
        // since the writer would escape it.
        m_xml.writeComment(QStringLiteral("kept %1").arg(m_raw.size()));
        m_raw.append(element.toUtf8());
    }

    QByteArray withKeptElements() const
    {
        if (m_raw.isEmpty())
            return m_out;
        // The markers are the only comments the writer writes, and no value holds a '<'.
        static const QByteArray marker("<!--kept ");
        QByteArray out;
        out.reserve(m_out.size());
        qsizetype from = 0;
        // Each marker, such as <!--kept 3-->, is replaced by m_raw[3]. The text between markers is
        // copied as it stands, and the tail after the last marker is appended after the loop.
        for (qsizetype at = m_out.indexOf(marker); at >= 0; at = m_out.indexOf(marker, from)) {
            out.append(m_out.constData() + from, at - from);
            const qsizetype end = m_out.indexOf("-->", at);
            out.append(m_raw.at(m_out.mid(at + marker.size(), end - at - marker.size()).toInt()));
            from = end + 3;
        }
        out.append(m_out.constData() + from, m_out.size() - from);
        return out;
    }

    void font(QXmlStreamAttributes &a, const ReportFont &font)
    {
        a.append(QStringLiteral("Font.Charset"), QStringLiteral("1"));
        a.append(QStringLiteral("Font.Color"), colourText(font.color));
        // Font.Height is negative pixels at 96 per inch: 10 pt gives -qRound(13.33) = -13, and 12
        // pt gives -16. The size is first clamped to Fr3Limits' font bounds.
        const double size = qBound(Fr3Limits::MinFontSize, font.pointSize, Fr3Limits::MaxFontSize);
        a.append(QStringLiteral("Font.Height"), QString::number(-qRound(size * 96.0 / 72.0)));
        a.append(QStringLiteral("Font.Name"), font.family);
        // The style bits are bold 1, italic 2, underline 4 and strike-out 8, so bold italic is 3.
        a.append(QStringLiteral("Font.Style"),
                 QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2
                                 | int(font.strikeOut) << 3));
    }

    void writePage(const ReportPage &page)
    {
        m_xml.writeStartElement(QStringLiteral("TfrxReportPage"));
        QXmlStreamAttributes a;
        a.append(QStringLiteral("Name"), page.name);
        a.append(QStringLiteral("Orientation"),
                 page.orientation == QPageLayout::Landscape ? QStringLiteral("poLandscape")
                                                            : QStringLiteral("poPortrait"));
        const QSizeF size = page.pageSize();
        // Paper and margins are written in millimetres, unconverted, unlike band and view
        // positions.
        a.append(QStringLiteral("PaperWidth"), number(size.width()));
        a.append(QStringLiteral("PaperHeight"), number(size.height()));
        a.append(QStringLiteral("LeftMargin"), number(page.margins.left()));
        a.append(QStringLiteral("RightMargin"), number(page.margins.right()));
        a.append(QStringLiteral("TopMargin"), number(page.margins.top()));
        a.append(QStringLiteral("BottomMargin"), number(page.margins.bottom()));
        font(a, page.font);
        attributes(a, page.keptAttributes);
        // The bands in the order read (the reader places them by their tops), the page's own views
        // among them where they stood.
        int sibling = 0;
        size_t nextView = 0;
        // A view whose bandsBefore is k is written after k bands: with 2, it goes between the
        // second and third band. The final call with the largest size_t flushes every view left.
        const auto viewsUpTo = [&](size_t bands) {
            for (; nextView < page.overlay.size() && size_t(page.overlay[nextView]->bandsBefore) <= bands; ++nextView) {
                // Views and bands both advance sibling, so a kept element's position counts them
                // together.
                kept(page.keptElements, sibling++);
                writeView(*page.overlay[nextView]);
            }
        };
        for (size_t i = 0; i < page.bands.size(); ++i) {
            viewsUpTo(i);
            kept(page.keptElements, sibling++);
            writeBand(page, *page.bands[i]);
        }
        viewsUpTo(std::numeric_limits<size_t>::max());
        kept(page.keptElements, sibling, true);
        m_xml.writeEndElement();
    }

    void writeBand(const ReportPage &page, const ReportBand &band)
    {
        // The list is indexed by the BandType value, so its order must follow that enum.
        m_xml.writeStartElement(Fr3Writer::bandElements().at(int(band.type)));
        QXmlStreamAttributes a;
        a.append(QStringLiteral("Name"), band.name);
        a.append(QStringLiteral("Height"), pixels(band.height));
        a.append(QStringLiteral("Left"), QStringLiteral("0"));
        a.append(QStringLiteral("Top"), pixels(band.top));
        a.append(QStringLiteral("Width"), pixels(page.bandWidth()));
        // Font attributes are written only when the band does not take its parent's font.
        if (!band.parentFont)
            font(a, band.font);
        a.append(QStringLiteral("ParentFont"), boolText(band.parentFont));
        if (band.type == BandType::MasterData) {
            // The data component's name, where the file gave one.
            a.append(QStringLiteral("DataSet"),
                     keptOr(band.keptAttributes, QStringLiteral("DataSet"), band.dataSetName));
            // DataSetName always carries the model's name, while DataSet keeps the file's
            // component name where there was one.
            a.append(QStringLiteral("DataSetName"), band.dataSetName);
            a.append(QStringLiteral("KeepFooter"), boolText(band.keepFooter));
        }
        if (band.type == BandType::GroupHeader) {
            a.append(QStringLiteral("Condition"), band.condition);
            a.append(QStringLiteral("DrillDown"), boolText(band.drillDown));
            a.append(QStringLiteral("ExpandDrillDown"), boolText(band.expandDrillDown));
            a.append(QStringLiteral("KeepTogether"), boolText(band.keepTogether));
            a.append(QStringLiteral("ReprintOnNewPage"), boolText(band.reprintOnNewPage));
            a.append(QStringLiteral("ShowFooterIfDrillDown"), boolText(band.showFooterIfDrillDown));
            a.append(QStringLiteral("StartNewPage"), boolText(band.startNewPage));
        }
        // Of these flags, a data header carries only ReprintOnNewPage.
        if (band.type == BandType::DataHeader)
            a.append(QStringLiteral("ReprintOnNewPage"), boolText(band.reprintOnNewPage));
        attributes(a, band.keptAttributes);
        for (const auto &view : band.views)
            writeView(*view);
        // A band's kept child elements all go after its views, whatever position they hold.
        kept(band.keptElements, 0, true);
        m_xml.writeEndElement();
    }

    void writeKeptView(const ReportView &view)
    {
        QString element = view.keptXml;
        // A kept view is written back from its original XML. Name and each of Left, Top, Width and
        // Height are replaced only where the model changed them, so an untouched view comes back
        // as it was.
        if (view.name != view.keptName)
            element = withAttribute(element, QStringLiteral("Name"), view.name);
        const QRectF &was = view.keptGeometry, &now = view.geometry;
        const std::pair<const char *, std::pair<double, double>> places[] = {{"Left", {was.left(), now.left()}},
                                                                             {"Top", {was.top(), now.top()}},
                                                                             {"Width", {was.width(), now.width()}},
                                                                             {"Height", {was.height(), now.height()}}};
        for (const auto &[name, values] : places) {
            // The comparison is exact, so any change to a coordinate, however small, rewrites that
            // attribute in pixels.
            if (values.first != values.second)
                element = withAttribute(element, QString::fromLatin1(name), pixels(values.second));
        }
        raw(element);
    }

    void writeView(const ReportView &view)
    {
        if (view.kind == ReportView::Kind::Kept) {
            writeKeptView(view);
            return;
        }
        // The table is indexed by the Kind value, so Text, Line and Shape must map to 0, 1 and 2;
        // Kept has already returned above.
        static const char *const elements[] = {"TfrxMemoView", "TfrxLineView", "TfrxShapeView"};
        m_xml.writeStartElement(QString::fromLatin1(elements[int(view.kind)]));
        QXmlStreamAttributes a;
        a.append(QStringLiteral("Name"), view.name);
        a.append(QStringLiteral("Left"), pixels(view.geometry.left()));
        a.append(QStringLiteral("Top"), pixels(view.geometry.top()));
        a.append(QStringLiteral("Width"), pixels(view.geometry.width()));
        a.append(QStringLiteral("Height"), pixels(view.geometry.height()));
        if (view.kind == ReportView::Kind::Text) {
            if (!view.parentFont)
                font(a, view.font);
            a.append(QStringLiteral("ParentFont"), boolText(view.parentFont));
            // Alignment splits into a horizontal and a vertical part. Anything not matched,
            // including no flag at all, writes haLeft and vaTop.
            const Qt::Alignment h = view.alignment & Qt::AlignHorizontal_Mask;
            const Qt::Alignment v = view.alignment & Qt::AlignVertical_Mask;
            a.append(QStringLiteral("HAlign"),
                     h == Qt::AlignRight         ? QStringLiteral("haRight")
                         : h == Qt::AlignHCenter ? QStringLiteral("haCenter")
                         : h == Qt::AlignJustify ? QStringLiteral("haBlock")
                                                 : QStringLiteral("haLeft"));
            a.append(QStringLiteral("VAlign"),
                     v == Qt::AlignBottom        ? QStringLiteral("vaBottom")
                         : v == Qt::AlignVCenter ? QStringLiteral("vaCenter")
                                                 : QStringLiteral("vaTop"));
            a.append(QStringLiteral("WordWrap"), boolText(view.wordWrap));
            // A plain text format writes no DisplayFormat attributes, and the kinds table is
            // indexed by the Kind value.
            if (view.displayFormat.kind != DisplayFormat::Kind::Text) {
                static const char *const kinds[] = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean"};
                if (!view.displayFormat.decimalSeparator.isEmpty())
                    a.append(QStringLiteral("DisplayFormat.DecimalSeparator"), view.displayFormat.decimalSeparator);
                a.append(QStringLiteral("DisplayFormat.FormatStr"), view.displayFormat.formatString);
                a.append(QStringLiteral("DisplayFormat.Kind"),
                         QString::fromLatin1(kinds[int(view.displayFormat.kind)]));
            }
            // Highlight attributes are written only when a condition is set.
            if (!view.highlightCondition.isEmpty()) {
                a.append(QStringLiteral("Highlight.Color"), colourText(view.highlightFill));
                a.append(QStringLiteral("Highlight.Condition"), view.highlightCondition);
                if (!view.highlightFontColor.isNone())
                    a.append(QStringLiteral("Highlight.Font.Color"), colourText(view.highlightFontColor));
            }
            QString text = view.text;
            // Line breaks are written to the file as CR LF.
            text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
            a.append(QStringLiteral("Text"), text);
        }
        // Lines carry no fill colour.
        if (view.kind != ReportView::Kind::Line)
            a.append(QStringLiteral("Fill.BackColor"), colourText(view.fill));
        a.append(QStringLiteral("Frame.Color"), colourText(view.frameColor));
        a.append(QStringLiteral("Frame.Typ"), QString::number(view.frameLines));
        a.append(QStringLiteral("Frame.Width"), number(view.frameWidth));
        attributes(a, view.keptAttributes);
        kept(view.keptElements, 0, true);
        m_xml.writeEndElement();
    }

    QByteArray m_out;
    QXmlStreamWriter m_xml;
    // This holds the raw XML of the kept elements, indexed by the number in each marker.
    QList<QByteArray> m_raw;
};

} // namespace

const QStringList &Fr3Writer::bandElements()
{
    // The order matters, because writeBand indexes this list with the BandType value.
    static const QStringList names{
        QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxPageHeader"),  QStringLiteral("TfrxGroupHeader"),
        QStringLiteral("TfrxMasterData"),  QStringLiteral("TfrxGroupFooter"), QStringLiteral("TfrxReportSummary"),
        QStringLiteral("TfrxPageFooter"),  QStringLiteral("TfrxHeader"),      QStringLiteral("TfrxFooter")};
    return names;
}

QByteArray Fr3Writer::write(const ReportTemplate &report)
{
    // A new Writer is made for each call, so no stream state is shared between saves.
    return Writer().run(report);
}

} // namespace quelt::report
