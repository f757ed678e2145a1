#pragma once

#include "report/engine/ReportProgress.h"

#include <QProgressDialog>

namespace quelt::report {

// A long step's progress bar with Cancel (reading a template, preparing or exporting a report): it
// appears once the step has run for about a second, lets the window repaint between steps, and a
// Cancel stops the step at the next one (ReportCancelled). Window-modal, so nothing else starts in
// the window meanwhile.
class ReportProgressDialog : public ReportProgress
{
public:
    static constexpr int ShowAfterMs = 1000;

    ReportProgressDialog(QWidget *parent, const QString &label);

    void begin(int steps) override;
    void step(int done) override;

private:
    QProgressDialog m_dialog;
};

} // namespace quelt::report
