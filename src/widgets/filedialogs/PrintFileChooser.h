#pragma once

class QPrintDialog;

namespace quelt {

// The print dialog's "..." button beside the output file name opens Qt's static file dialog, on
// which no icon provider can be set. install() hands the button to a QueltFileDialog that does
// what Qt's did: the chosen name goes into the field and the dialog prints to a file.
class PrintFileChooser
{
public:
    // Call after the options are set and before exec(). A dialog without the button (another
    // platform's print dialog) is left as it is.
    static void install(QPrintDialog &dialog);
};

} // namespace quelt
