/*
 * Wraps a window-modal QProgressDialog as a ReportProgress. begin sets the range, step moves the
 * bar and lets events run, and a Cancel click is turned into a ReportCancelled exception thrown
 * from inside step.
 */
#include "ReportProgressDialog.h"

#include "core/texts/TextCatalogue.h"

#include <QCoreApplication>

#include <algorithm>

namespace quelt::report {

namespace {

enum Text {
    Cancel = 33,
};

} // namespace

ReportProgressDialog::ReportProgressDialog(QWidget *parent, const QString &label)
    : m_dialog(label, tx(Cancel), 0, 0, parent)
{
    m_dialog.setObjectName(QStringLiteral("dlgReportProgress"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(ShowAfterMs);
    // Auto close and auto reset are off, so reaching the maximum neither hides nor resets the
    // dialog between phases.
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
}

void ReportProgressDialog::begin(int steps)
{
    // At least 1, so zero steps does not give the 0..0 range that QProgressDialog shows as a busy
    // indicator.
    m_dialog.setRange(0, std::max(1, steps));
    m_dialog.setValue(0);
}

void ReportProgressDialog::step(int done)
{
    // setValue() lets queued events run (a Cancel click among them) once the dialog is up.
    if (done != m_dialog.value())
        m_dialog.setValue(std::min(done, m_dialog.maximum()));
    else
        QCoreApplication::processEvents();
    if (m_dialog.wasCanceled())
        throw ReportCancelled();
}

} // namespace quelt::report
