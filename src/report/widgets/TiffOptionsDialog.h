#pragma once

#include "report/export/TiffExport.h"

#include <QDialog>

class QComboBox;

namespace quelt::report {

// The resolution (100, 200 or 300 dpi) and colours (colour, greyscale, or black and white for
// fax and archive use) of a TIFF export.
class TiffOptionsDialog : public QDialog
{
public:
    static constexpr int Resolutions[] = {100, 200, 300};

    TiffOptionsDialog(QWidget *parent, const TiffExport::Options &options);
    TiffExport::Options options() const;

private:
    QComboBox *cbResolution;
    QComboBox *cbColour;
};

} // namespace quelt::report
