#pragma once

#include "report/export/ExportProgress.h"

#include <QProgressDialog>

namespace quelt::report {

// An export's progress bar with Cancel: it appears once the export has run for a second, lets the
// window repaint between pages, and a Cancel stops the export at the next page (the old file
// stays). Window-modal, so nothing else starts in the preview meanwhile.
class ExportProgressDialog : public ExportProgress
{
public:
    static constexpr int ShowAfterMs = 1000;

    explicit ExportProgressDialog(QWidget *parent);

    void begin(int steps) override;
    void step(int done) override;

private:
    QProgressDialog m_dialog;
};

} // namespace quelt::report
