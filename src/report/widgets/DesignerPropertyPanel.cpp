/*
 * Builds the property form for the designer's selection and turns each widget change into an edit
 * of the report template. Whenever the document reports a change or a new selection, the panel
 * throws its whole form away and builds a new one. It shows rows for a single selected view or
 * band, or a hint in every other case. Each handler captures the object's name rather than a
 * pointer, and finds the object again inside the edit. A handler is therefore still correct after
 * a rename or a rebuild, provided the name still exists. Every widget gets its starting value
 * before it is connected, so building the form never edits the document.
 */
#include "DesignerPropertyPanel.h"

#include "DesignerDocument.h"

#include "report/engine/MemoText.h"
#include "report/engine/ReportTexts.h"

#include "core/texts/TextCatalogue.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelt::report {

namespace {

// Shorthand for the report's translated text of a key.
QString t(ReportTexts::Key key)
{
    return ReportTexts::text(key);
}

// A millimetre spin box running from the given minimum up to 2000, with one decimal. With keyboard
// tracking off, valueChanged fires on Enter, on focus loss or on a step, not on every keystroke.
// That matters because each emission is a document edit followed by a full rebuild of the panel.
QDoubleSpinBox *millimetres(double value, double minimum, const QString &objectName)
{
    auto *spin = new QDoubleSpinBox;
    spin->setObjectName(objectName);
    spin->setRange(minimum, 2000);
    spin->setDecimals(1);
    spin->setValue(value);
    spin->setKeyboardTracking(false);
    return spin;
}

// A text box that applies its text when it loses the focus.
class ExpressionEdit : public QPlainTextEdit
{
public:
    // Receives the plain text when focus leaves; while it is unset, leaving the box does nothing.
    std::function<void(const QString &)> applied;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        // The text is handed on before the base class handles the focus loss.
        if (applied)
            applied(toPlainText());
        QPlainTextEdit::focusOutEvent(event);
    }
};

// The choices of one direction of alignment, on the one the view has.
QComboBox *alignmentChoice(const QString &objectName, Qt::Alignment current,
                           const QList<std::pair<ReportTexts::Key, Qt::Alignment>> &choices)
{
    // The item data is the flag as an int. The last choice whose flag is set in the current
    // alignment becomes current, and with no match the first choice stays. For example,
    // AlignHCenter|AlignBottom gives the centre choice in the horizontal box and the bottom choice
    // in the vertical box.
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const auto &[key, flag] : choices) {
        box->addItem(t(key), int(flag));
        if (current & flag)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// A colour: a swatch button that opens the colour dialog and a "none" box.
QWidget *colourChoice(const ReportColor &colour, const QString &objectName, std::function<void(ReportColor)> apply)
{
    // A "none" colour leaves the button unstyled. The dialog then starts from white.
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(t(ReportTexts::ColorChoose));
    button->setObjectName(objectName);
    if (!colour.isNone()) {
        // The caption stays readable on the swatch, dark or light.
        const QColor swatch = colour.toQColor();
        // Dark swatches get a white caption and light ones a black caption, for example white text
        // on navy and black text on yellow.
        const QColor caption = swatch.lightnessF() < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
        button->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(swatch.name(), caption.name()));
    }
    auto *none = new QCheckBox(t(ReportTexts::ColorNone));
    none->setObjectName(objectName + QStringLiteral("None"));
    none->setChecked(colour.isNone());
    row->addWidget(button, 1);
    row->addWidget(none);
    // The connection uses box as its context, so it ends when the box is deleted on the next
    // rebuild. The colour captured here is the one shown when the form was built.
    QObject::connect(button, &QPushButton::clicked, box, [box, colour, apply] {
        const QColor chosen = QColorDialog::getColor(colour.isNone() ? QColor(Qt::white) : colour.toQColor(), box);
        // Cancelling the dialog gives an invalid colour, and nothing is applied.
        if (chosen.isValid())
            apply(ReportColor::rgb(chosen));
    });
    // Ticking applies the empty colour, meaning none; unticking applies white, because no earlier
    // colour is kept.
    QObject::connect(none, &QCheckBox::toggled, box,
                     [apply](bool on) { apply(on ? ReportColor() : ReportColor::rgb(Qt::white)); });
    return box;
}

} // namespace

// A change to the document and a change of selection both rebuild the form. The refresh call at
// the end builds the first form.
DesignerPropertyPanel::DesignerPropertyPanel(DesignerDocument &document, const QStringList &dataSetNames,
                                             QWidget *parent)
    : QScrollArea(parent)
    , m_document(document)
    , m_dataSetNames(dataSetNames)
{
    setObjectName(QStringLiteral("DesignerPropertyPanel"));
    // The content is stretched to the panel's width and never scrolls sideways, so rows have to
    // fit in at least 260 pixels.
    setWidgetResizable(true);
    setMinimumWidth(260);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&document, &DesignerDocument::changed, this, &DesignerPropertyPanel::refresh);
    connect(&document, &DesignerDocument::selectionChanged, this, &DesignerPropertyPanel::refresh);
    refresh();
}

// Builds a fresh content widget each time instead of updating widgets in place. The stretch added
// below the form keeps the rows at the top.
void DesignerPropertyPanel::refresh()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);
    column->addStretch(); // the rows stay together at the top
    const QStringList selected = m_document.selection();
    // An object is shown only when exactly one name is selected. Zero names, several names, or a
    // name not in the template all lead to the hint. The static_casts below rely on objectType
    // matching the real class.
    ReportObject *object = selected.size() == 1 ? m_document.reportTemplate().findObject(selected.first()) : nullptr;
    if (object && object->objectType() == ObjectType::View) {
        buildView(form, *static_cast<ReportView *>(object));
    } else if (object && object->objectType() == ObjectType::Band) {
        buildBand(form, *static_cast<ReportBand *>(object));
    } else {
        auto *hint = new QLabel(t(ReportTexts::PropertiesHint));
        hint->setObjectName(QStringLiteral("lblHint"));
        hint->setWordWrap(true);
        form->addRow(hint);
    }
    // The old content may be sending the signal that led here.
    if (QWidget *old = takeWidget())
        old->deleteLater();
    // The old content was taken out of the scroll area first, so setting the new content does not
    // delete the old one at once. The scroll area now owns the new widget.
    setWidget(content);
}

// Looks the view up by name in the template that the edit hands over, and labels the edit with the
// "Properties" text. If the name is missing or belongs to a band, the change is not called.
void DesignerPropertyPanel::changeView(const QString &name, const std::function<void(ReportView &)> &change)
{
    m_document.edit(t(ReportTexts::Properties), [&](ReportTemplate &tpl) {
        ReportObject *object = tpl.findObject(name);
        if (object && object->objectType() == ObjectType::View)
            change(*static_cast<ReportView *>(object));
    });
}

// Same as changeView but for bands, looked up with findBand.
void DesignerPropertyPanel::changeBand(const QString &name, const std::function<void(ReportBand &)> &change)
{
    m_document.edit(t(ReportTexts::Properties), [&](ReportTemplate &tpl) {
        if (ReportBand *band = tpl.findBand(name))
            change(*band);
    });
}

// Applies a name typed into the name row. Leading and trailing spaces are dropped, so " Memo1 "
// for an object already called Memo1 makes no edit.
void DesignerPropertyPanel::rename(const QString &name, const QString &newName)
{
    const QString trimmed = newName.trimmed();
    // Names identify objects: an empty or taken name is not taken.
    if (trimmed.isEmpty() || trimmed == name) {
        // The refresh puts the current name back into the field.
        refresh();
        return;
    }
    if (m_document.reportTemplate().findObject(trimmed)) {
        // The field shows the old name again before the refusal, which carries the wanted name, is
        // signalled.
        refresh();
        Q_EMIT refused(tx(441).arg(trimmed));
        return;
    }
    m_document.edit(t(ReportTexts::PropName), [&](ReportTemplate &tpl) {
        if (ReportObject *object = tpl.findObject(name))
            object->name = trimmed;
    });
    // The selection holds names, so after a rename it is moved to the new name. Without this step
    // the panel would find nothing and show the hint.
    m_document.select({trimmed});
}

void DesignerPropertyPanel::addNameRow(QFormLayout *form, const QString &name)
{
    auto *nameEdit = new QLineEdit(name);
    nameEdit->setObjectName(QStringLiteral("edtName"));
    // editingFinished fires on Enter or focus loss. The name captured here is the one at build
    // time, which rename compares against.
    connect(nameEdit, &QLineEdit::editingFinished, this, [this, name, nameEdit] { rename(name, nameEdit->text()); });
    form->addRow(t(ReportTexts::PropName), nameEdit);
}

// Text views get rows for text, font, alignment, frame lines and format. Every kind except kept
// objects gets fill and pen rows, and every kind gets geometry rows.
void DesignerPropertyPanel::buildView(QFormLayout *form, const ReportView &view)
{
    addNameRow(form, view.name);
    if (view.kind == ReportView::Kind::Text) {
        addTextRow(form, view);
        addFontRows(form, view);
        addAlignmentRows(form, view);
        addFrameLinesRow(form, view);
        addFormatRow(form, view);
    }
    // An object kept from the file has its name, position and size here; the rest is its file's.
    if (view.kind != ReportView::Kind::Kept)
        addFillAndPenRows(form, view);
    addGeometryRows(form, view);
}

void DesignerPropertyPanel::addTextRow(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    auto *text = new ExpressionEdit;
    text->setObjectName(QStringLiteral("edtText"));
    text->setPlainText(view.text);
    text->setFixedHeight(70);
    // The text at build time is captured, so leaving the box without changing anything makes no
    // edit and no rebuild.
    text->applied = [this, name, before = view.text](const QString &value) {
        if (value == before)
            return;
        changeView(name, [&](ReportView &v) { v.text = value; });
        // The check runs after the text has been stored. Faulty expressions are reported but still
        // kept.
        checkExpressions(name, value);
    };
    form->addRow(t(ReportTexts::PropText), text);
}

void DesignerPropertyPanel::checkExpressions(const QString &name, const QString &text)
{
    // An expression that cannot be read is shown as the preview would warn of it.
    QStringList errors;
    // Expressions may name data sets from both the panel's list and the template's own list. Each
    // segment that has an error adds a line of the form "name: message". All lines go out in one
    // refused signal, and nothing is sent when no segment has an error.
    const QStringList dataSets = m_dataSetNames + m_document.reportTemplate().dataSetNames;
    const MemoText compiled = MemoText::compile(text, dataSets);
    for (const MemoText::Segment &segment : compiled.segments()) {
        if (segment.error >= 0)
            errors << QStringLiteral("%1: %2").arg(name, compiled.error(segment));
    }
    if (!errors.isEmpty())
        Q_EMIT refused(errors.join(QLatin1Char('\n')));
}

void DesignerPropertyPanel::addFontRows(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    auto *family = new QFontComboBox;
    family->setObjectName(QStringLiteral("cbFont"));
    // Sized by a short name, not by the longest font installed: the panel fits a 1280-pixel screen.
    family->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    family->setMinimumContentsLength(12);
    // Only the family comes from the template; the rest of the QFont is left at its defaults.
    family->setCurrentFont(QFont(view.font.family));
    auto *size = new QDoubleSpinBox;
    size->setObjectName(QStringLiteral("spnFontSize"));
    size->setRange(1, 200);
    size->setDecimals(1);
    size->setValue(view.font.pointSize);
    size->setKeyboardTracking(false);
    auto *fontRow = new QWidget;
    auto *fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    fontLayout->addWidget(family, 1);
    fontLayout->addWidget(size);
    form->addRow(t(ReportTexts::PropFont), fontRow);
    // Any change to family, size or style clears parentFont, so the view uses its own font from
    // then on.
    connect(family, &QFontComboBox::currentFontChanged, this, [this, name](const QFont &f) {
        changeView(name, [&](ReportView &v) {
            v.font.family = f.family();
            v.parentFont = false;
        });
    });
    connect(size, &QDoubleSpinBox::valueChanged, this, [this, name](double value) {
        changeView(name, [&](ReportView &v) {
            v.font.pointSize = value;
            v.parentFont = false;
        });
    });

    auto *styles = new QWidget;
    auto *styleLayout = new QHBoxLayout(styles);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, bool ReportFont::*> styleBoxes[]
        = {{"B", &ReportFont::bold}, {"I", &ReportFont::italic}, {"U", &ReportFont::underline}};
    for (const auto &[label, member] : styleBoxes) {
        auto *box = new QCheckBox(QString::fromLatin1(label));
        box->setObjectName(QStringLiteral("chkFont") + QString::fromLatin1(label));
        box->setChecked(view.font.*member);
        // The member is copied into the capture so each handler changes its own flag.
        connect(box, &QCheckBox::toggled, this, [this, name, member = member](bool on) {
            changeView(name, [&](ReportView &v) {
                v.font.*member = on;
                v.parentFont = false;
            });
        });
        styleLayout->addWidget(box);
    }
    // This box sets only the flag. Unticking it brings back the view's own font values, which
    // stayed unchanged.
    auto *parentFont = new QCheckBox(t(ReportTexts::PropBandFont));
    parentFont->setObjectName(QStringLiteral("chkParentFont"));
    parentFont->setChecked(view.parentFont);
    connect(parentFont, &QCheckBox::toggled, this,
            [this, name](bool on) { changeView(name, [&](ReportView &v) { v.parentFont = on; }); });
    styleLayout->addWidget(parentFont);
    styleLayout->addStretch();
    form->addRow(QString(), styles);
}

void DesignerPropertyPanel::addAlignmentRows(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    auto *horizontal = alignmentChoice(QStringLiteral("cbAlignment"), view.alignment,
                                       {{ReportTexts::AlignLeft, Qt::AlignLeft},
                                        {ReportTexts::AlignCenter, Qt::AlignHCenter},
                                        {ReportTexts::AlignRight, Qt::AlignRight},
                                        {ReportTexts::AlignJustify, Qt::AlignJustify}});
    auto *vertical = alignmentChoice(QStringLiteral("cbVerticalAlignment"), view.alignment,
                                     {{ReportTexts::AlignTop, Qt::AlignTop},
                                      {ReportTexts::AlignMiddle, Qt::AlignVCenter},
                                      {ReportTexts::AlignBottom, Qt::AlignBottom}});
    auto *alignRow = new QWidget;
    auto *alignLayout = new QHBoxLayout(alignRow);
    alignLayout->setContentsMargins(0, 0, 0, 0);
    alignLayout->addWidget(horizontal);
    alignLayout->addWidget(vertical);
    form->addRow(t(ReportTexts::PropAlignment), alignRow);
    // Either box sends the combination of both boxes' flags, and that replaces the whole
    // alignment. For example, right (0x2) with bottom (0x40) stores 0x42, and any other flag the
    // view had is dropped.
    const auto applyAlignment = [this, name, horizontal, vertical] {
        const Qt::Alignment a
            = Qt::Alignment(horizontal->currentData().toInt()) | Qt::Alignment(vertical->currentData().toInt());
        changeView(name, [&](ReportView &v) { v.alignment = a; });
    };
    connect(horizontal, &QComboBox::currentIndexChanged, this, applyAlignment);
    connect(vertical, &QComboBox::currentIndexChanged, this, applyAlignment);

    auto *wrap = new QCheckBox(t(ReportTexts::PropWordWrap));
    wrap->setObjectName(QStringLiteral("chkWordWrap"));
    wrap->setChecked(view.wordWrap);
    connect(wrap, &QCheckBox::toggled, this,
            [this, name](bool on) { changeView(name, [&](ReportView &v) { v.wordWrap = on; }); });
    form->addRow(QString(), wrap);
}

void DesignerPropertyPanel::addFrameLinesRow(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    auto *frame = new QWidget;
    auto *frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // Each box is tied to one frame bit, and its object name carries that bit's value.
    const std::pair<ReportTexts::Key, int> lines[] = {{ReportTexts::FrameLeft, FrameLeft},
                                                      {ReportTexts::FrameTop, FrameTop},
                                                      {ReportTexts::FrameRight, FrameRight},
                                                      {ReportTexts::FrameBottom, FrameBottom}};
    for (const auto &[key, bit] : lines) {
        auto *box = new QCheckBox(t(key));
        box->setObjectName(QStringLiteral("chkFrame%1").arg(bit));
        box->setChecked(view.frameLines & bit);
        connect(box, &QCheckBox::toggled, this, [this, name, bit = bit](bool on) {
            // Only this box's bit is set or cleared; the other frame lines keep their state.
            changeView(name, [&](ReportView &v) { v.frameLines = on ? (v.frameLines | bit) : (v.frameLines & ~bit); });
        });
        frameLayout->addWidget(box);
    }
    form->addRow(t(ReportTexts::PropFrame), frame);
}

void DesignerPropertyPanel::addFormatRow(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    auto *kind = new QComboBox;
    kind->setObjectName(QStringLiteral("cbFormatKind"));
    kind->addItem(t(ReportTexts::FormatText), int(DisplayFormat::Kind::Text));
    kind->addItem(t(ReportTexts::FormatNumber), int(DisplayFormat::Kind::Numeric));
    kind->addItem(t(ReportTexts::FormatDate), int(DisplayFormat::Kind::DateTime));
    kind->addItem(t(ReportTexts::FormatBoolean), int(DisplayFormat::Kind::Boolean));
    // findData returns -1 for a kind that is not listed, and then no kind is shown. The index is
    // set before the connection, so setting it makes no edit.
    kind->setCurrentIndex(kind->findData(int(view.displayFormat.kind)));
    auto *pattern = new QLineEdit(view.displayFormat.formatString);
    pattern->setObjectName(QStringLiteral("edtFormat"));
    auto *formatRow = new QWidget;
    auto *formatLayout = new QHBoxLayout(formatRow);
    formatLayout->setContentsMargins(0, 0, 0, 0);
    formatLayout->addWidget(kind);
    formatLayout->addWidget(pattern, 1);
    form->addRow(t(ReportTexts::PropFormat), formatRow);
    // Both the kind and the pattern are read on every change, so either widget stores the full
    // pair. The pattern is applied on editingFinished, not on each keystroke.
    const auto applyFormat = [this, name, kind, pattern] {
        const DisplayFormat f{DisplayFormat::Kind(kind->currentData().toInt()), pattern->text()};
        changeView(name, [&](ReportView &v) { v.displayFormat = f; });
    };
    connect(kind, &QComboBox::currentIndexChanged, this, applyFormat);
    connect(pattern, &QLineEdit::editingFinished, this, applyFormat);
}

void DesignerPropertyPanel::addFillAndPenRows(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    // A line has no inside to fill, so only its pen rows are shown.
    if (view.kind != ReportView::Kind::Line) {
        form->addRow(t(ReportTexts::PropFill),
                     colourChoice(view.fill, QStringLiteral("btnFill"), [this, name](ReportColor c) {
                         changeView(name, [&](ReportView &v) { v.fill = c; });
                     }));
    }
    auto *penWidth = new QDoubleSpinBox;
    penWidth->setObjectName(QStringLiteral("spnFrameWidth"));
    // The pen width cannot go below 0.1, so a zero-width frame cannot be entered here.
    penWidth->setRange(0.1, 20);
    penWidth->setDecimals(1);
    penWidth->setValue(view.frameWidth);
    penWidth->setKeyboardTracking(false);
    connect(penWidth, &QDoubleSpinBox::valueChanged, this,
            [this, name](double value) { changeView(name, [&](ReportView &v) { v.frameWidth = value; }); });
    form->addRow(t(ReportTexts::PropFrameWidth), penWidth);
    form->addRow(t(ReportTexts::PropFrameColor),
                 colourChoice(view.frameColor, QStringLiteral("btnFrameColor"), [this, name](ReportColor c) {
                     changeView(name, [&](ReportView &v) { v.frameColor = c; });
                 }));
}

void DesignerPropertyPanel::addGeometryRows(QFormLayout *form, const ReportView &view)
{
    const QString name = view.name;
    const QRectF g = view.geometry;
    // A line may be zero wide or zero high. Other views are at least 1 mm in each direction, and
    // left and top may go as far as -2000.
    const double minimum = view.kind == ReportView::Kind::Line ? 0 : 1;
    const std::tuple<ReportTexts::Key, double, double, const char *> places[]
        = {{ReportTexts::PropLeft, g.left(), -2000, "spnLeft"},
           {ReportTexts::PropTop, g.top(), -2000, "spnTop"},
           {ReportTexts::PropWidth, g.width(), minimum, "spnWidth"},
           {ReportTexts::PropHeight, g.height(), minimum, "spnHeight"}};
    // The index picks the edge a spin box moves. Left and top move the rectangle and keep its
    // size, while width and height keep the top-left corner. For example, (10, 5, 40×6) becomes
    // (12, 5, 40×6) for left 12, and (10, 5, 50×6) for width 50. The rectangle is read from the
    // template at edit time, not from the g captured when the form was built.
    for (int i = 0; i < 4; ++i) {
        const auto &[key, value, low, objectName] = places[i];
        auto *spin = millimetres(value, low, QString::fromLatin1(objectName));
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name, i](double mm) {
            changeView(name, [&](ReportView &v) {
                QRectF r = v.geometry;
                switch (i) {
                case 0:
                    r.moveLeft(mm);
                    break;
                case 1:
                    r.moveTop(mm);
                    break;
                case 2:
                    r.setWidth(mm);
                    break;
                default:
                    r.setHeight(mm);
                    break;
                }
                v.geometry = r;
            });
        });
        form->addRow(t(key), spin);
    }
}

void DesignerPropertyPanel::buildBand(QFormLayout *form, const ReportBand &band)
{
    const QString name = band.name;
    addNameRow(form, name);

    // The band's height goes through the document's own setBandHeight call, not through
    // changeBand, and it may be zero.
    auto *height = millimetres(band.height, 0, QStringLiteral("spnHeight"));
    connect(height, &QDoubleSpinBox::valueChanged, this,
            [this, name](double mm) { m_document.setBandHeight(name, mm); });
    form->addRow(t(ReportTexts::PropHeight), height);

    // The blank first entry stands for no data set. A data set the band names that is not in the
    // panel's list is appended so that it can still be shown as current.
    if (band.type == BandType::MasterData) {
        auto *dataSet = new QComboBox;
        dataSet->setObjectName(QStringLiteral("cbDataSet"));
        dataSet->addItem(QString());
        dataSet->addItems(m_dataSetNames);
        if (dataSet->findText(band.dataSetName) < 0)
            dataSet->addItem(band.dataSetName);
        dataSet->setCurrentIndex(dataSet->findText(band.dataSetName));
        // Choosing a data set stores it on the band and adds it to the template's list if it is
        // not there yet. Choosing the blank entry clears the band's data set but leaves the list
        // as it is.
        connect(dataSet, &QComboBox::currentTextChanged, this, [this, name](const QString &set) {
            m_document.edit(t(ReportTexts::PropDataSet), [&](ReportTemplate &tpl) {
                if (ReportBand *b = tpl.findBand(name))
                    b->dataSetName = set;
                // The file lists the data sets its bands use.
                if (!set.isEmpty() && !tpl.dataSetNames.contains(set))
                    tpl.dataSetNames.append(set);
            });
        });
        form->addRow(t(ReportTexts::PropDataSet), dataSet);
    }
    if (band.type == BandType::GroupHeader) {
        auto *condition = new QLineEdit(band.condition);
        condition->setObjectName(QStringLiteral("edtCondition"));
        // The condition is stored each time editing finishes, whether or not the text changed.
        connect(condition, &QLineEdit::editingFinished, this, [this, name, condition] {
            const QString text = condition->text();
            changeBand(name, [&](ReportBand &b) { b.condition = text; });
        });
        form->addRow(t(ReportTexts::PropCondition), condition);
        // The table maps each check box caption to a bool member of the band and to an object
        // name, so one loop builds all four flag rows.
        const std::tuple<ReportTexts::Key, bool ReportBand::*, const char *> flags[]
            = {{ReportTexts::PropStartNewPage, &ReportBand::startNewPage, "chkStartNewPage"},
               {ReportTexts::PropDrillDown, &ReportBand::drillDown, "chkDrillDown"},
               {ReportTexts::PropExpandDrillDown, &ReportBand::expandDrillDown, "chkExpandDrillDown"},
               {ReportTexts::PropShowFooter, &ReportBand::showFooterIfDrillDown, "chkShowFooterIfDrillDown"}};
        for (const auto &[key, member, objectName] : flags) {
            auto *box = new QCheckBox(t(key));
            box->setObjectName(QString::fromLatin1(objectName));
            box->setChecked(band.*member);
            connect(box, &QCheckBox::toggled, this, [this, name, member = member](bool on) {
                changeBand(name, [&](ReportBand &b) { b.*member = on; });
            });
            form->addRow(QString(), box);
        }
    }
}

} // namespace quelt::report
