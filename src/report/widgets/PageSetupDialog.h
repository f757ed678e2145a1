#pragma once

#include "report/engine/ReportTemplate.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace quelt::report {

// The paper of a report page: its size (a standard one or custom), orientation and margins.
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(const ReportPage &page, QWidget *parent = nullptr);
    // Writes the choices into a page.
    void apply(ReportPage &page) const;

    QComboBox *cbPaper = nullptr;
    QDoubleSpinBox *spnWidth = nullptr;
    QDoubleSpinBox *spnHeight = nullptr;
    QComboBox *cbOrientation = nullptr;
    QDoubleSpinBox *spnMargins[4] = {}; // left, top, right, bottom

private:
    void paperChosen(int index);
};

} // namespace quelt::report
