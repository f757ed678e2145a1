/*
 * Asks for the resolution and colour mode of a TIFF export. The constructor fills two combos,
 * storing each value as item data and preselecting the values passed in. After the dialog is
 * accepted, options() reads the current items back into a fresh TiffExport::Options.
 */
#include "TiffOptionsDialog.h"

#include "core/texts/TextCatalogue.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

namespace quelt::report {

namespace {

enum Text {
    Cancel = 33,
    Ok = 34,
    Title = 466,
    Resolution = 467,
    Colours = 468,
    Colour = 469,
    Greyscale = 470,
    BlackAndWhite = 471,
    DotsPerInch = 472, // "%1" the resolution
};

} // namespace

TiffOptionsDialog::TiffOptionsDialog(QWidget *parent, const TiffExport::Options &options)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgTiffOptions"));
    setWindowTitle(tx(Title));
    cbResolution = new QComboBox(this);
    cbResolution->setObjectName(QStringLiteral("cbResolution"));
    for (int dpi : Resolutions)
        cbResolution->addItem(tx(DotsPerInch).arg(dpi), dpi);
    // findData returns -1 for a resolution that is not listed, such as 150; std::max then falls
    // back to the first entry, 100 dpi.
    cbResolution->setCurrentIndex(std::max(0, cbResolution->findData(options.resolution)));
    cbColour = new QComboBox(this);
    cbColour->setObjectName(QStringLiteral("cbColour"));
    // Each colour mode is stored as its int value, and options() casts it back to the enum.
    cbColour->addItem(tx(Colour), int(TiffExport::Colour::Colour));
    cbColour->addItem(tx(Greyscale), int(TiffExport::Colour::Greyscale));
    cbColour->addItem(tx(BlackAndWhite), int(TiffExport::Colour::BlackAndWhite));
    // A colour value that is not listed falls back to the first entry, Colour.
    cbColour->setCurrentIndex(std::max(0, cbColour->findData(int(options.colour))));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button texts come from the program's text catalogue instead of Qt's defaults.
    buttons->button(QDialogButtonBox::Ok)->setText(tx(Ok));
    buttons->button(QDialogButtonBox::Cancel)->setText(tx(Cancel));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QFormLayout(this);
    layout->addRow(tx(Resolution), cbResolution);
    layout->addRow(tx(Colours), cbColour);
    layout->addRow(buttons);
}

TiffExport::Options TiffOptionsDialog::options() const
{
    TiffExport::Options chosen;
    // This reads whatever is selected, so it should be called only after exec() has been accepted.
    chosen.resolution = cbResolution->currentData().toInt();
    chosen.colour = TiffExport::Colour(cbColour->currentData().toInt());
    return chosen;
}

} // namespace quelt::report
