/*
 * Edits the paper of a report page in one form. It offers a paper combo with six standard sizes
 * plus Custom, width and height in millimetres, orientation, and four margins. The constructor
 * fills every widget from the page and selects the paper entry whose size matches. paperChosen
 * keeps width and height in step with the chosen paper, and apply copies the widget values into a
 * page.
 */
#include "PageSetupDialog.h"

#include "report/engine/ReportTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPageSize>

namespace quelt::report {

namespace {

// The standard papers in combo order; an index into this array is also the combo index, which the
// size match in the constructor relies on.
const QPageSize::PageSizeId Papers[]
    = {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter, QPageSize::Legal};

// One decimal place, so sizes and margins are edited to a tenth of a millimetre; the range is set
// before the value so the value is clamped into it.
QDoubleSpinBox *spin(double value, double minimum, double maximum)
{
    auto *s = new QDoubleSpinBox;
    s->setRange(minimum, maximum);
    s->setDecimals(1);
    s->setValue(value);
    return s;
}

} // namespace

PageSetupDialog::PageSetupDialog(const ReportPage &page, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PageSetupDialog"));
    setWindowTitle(ReportTexts::text(ReportTexts::PageSetup).remove(QLatin1Char('&')));
    auto *form = new QFormLayout(this);

    cbPaper = new QComboBox;
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (QPageSize::PageSizeId id : Papers)
        cbPaper->addItem(QPageSize::name(id), int(id));
    cbPaper->addItem(ReportTexts::text(ReportTexts::PaperCustom), -1);
    spnWidth = spin(page.paperSize.width(), 10, 2000);
    spnWidth->setObjectName(QStringLiteral("spnPaperWidth"));
    spnHeight = spin(page.paperSize.height(), 10, 2000);
    spnHeight->setObjectName(QStringLiteral("spnPaperHeight"));
    // Starts at Custom, the last entry. A standard paper is chosen instead when both sides match
    // within half a millimetre, so 210.3 x 296.8 picks A4 (210 x 297). Width is compared with
    // width only, so a size stored as 297 x 210 stays Custom.
    int chosen = cbPaper->count() - 1;
    for (int i = 0; i < int(std::size(Papers)); ++i) {
        const QSizeF mm = QPageSize::size(Papers[i], QPageSize::Millimeter);
        if (qAbs(mm.width() - page.paperSize.width()) < 0.5 && qAbs(mm.height() - page.paperSize.height()) < 0.5)
            chosen = i;
    }
    // Set before the connect, so this selection does not call paperChosen; that call comes once at
    // the end, after every widget exists.
    cbPaper->setCurrentIndex(chosen);
    connect(cbPaper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
    form->addRow(ReportTexts::text(ReportTexts::PaperSize), cbPaper);
    form->addRow(ReportTexts::text(ReportTexts::PropWidth), spnWidth);
    form->addRow(ReportTexts::text(ReportTexts::PropHeight), spnHeight);

    cbOrientation = new QComboBox;
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItem(ReportTexts::text(ReportTexts::Portrait), int(QPageLayout::Portrait));
    cbOrientation->addItem(ReportTexts::text(ReportTexts::Landscape), int(QPageLayout::Landscape));
    cbOrientation->setCurrentIndex(page.orientation == QPageLayout::Landscape ? 1 : 0);
    form->addRow(ReportTexts::text(ReportTexts::Orientation), cbOrientation);

    const double margins[4] = {page.margins.left(), page.margins.top(), page.margins.right(), page.margins.bottom()};
    const ReportTexts::Key labels[4]
        = {ReportTexts::MarginLeft, ReportTexts::MarginTop, ReportTexts::MarginRight, ReportTexts::MarginBottom};
    for (int i = 0; i < 4; ++i) {
        spnMargins[i] = spin(margins[i], 0, 200);
        spnMargins[i]->setObjectName(QStringLiteral("spnMargin%1").arg(i));
        form->addRow(ReportTexts::text(labels[i]), spnMargins[i]);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Enables width and height only for Custom, and for a standard paper snaps them to its exact
    // size in millimetres.
    paperChosen(chosen);
}

void PageSetupDialog::paperChosen(int index)
{
    // The item data is the QPageSize id, or -1 for Custom.
    const int id = cbPaper->itemData(index).toInt();
    const bool custom = id < 0;
    spnWidth->setEnabled(custom);
    spnHeight->setEnabled(custom);
    // Choosing Custom keeps the current width and height, so a custom size starts from the last
    // paper shown.
    if (!custom) {
        const QSizeF mm = QPageSize::size(QPageSize::PageSizeId(id), QPageSize::Millimeter);
        spnWidth->setValue(mm.width());
        spnHeight->setValue(mm.height());
    }
}

void PageSetupDialog::apply(ReportPage &page) const
{
    // Width and height are read from the spin boxes for every paper; for a standard one,
    // paperChosen has already set them to its size.
    page.paperSize = QSizeF(spnWidth->value(), spnHeight->value());
    page.orientation = QPageLayout::Orientation(cbOrientation->currentData().toInt());
    page.margins
        = QMarginsF(spnMargins[0]->value(), spnMargins[1]->value(), spnMargins[2]->value(), spnMargins[3]->value());
}

} // namespace quelt::report
