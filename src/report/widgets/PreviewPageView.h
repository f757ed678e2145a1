#pragma once

#include "report/engine/PreparedReport.h"

#include <QWidget>

namespace quelt::report {

// One prepared page on screen at a zoom, as white paper on the scroll area's grey. A click on a
// drill-down header reports its section; the cursor turns into a hand over such headers.
class PreviewPageView : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewPageView(QWidget *parent = nullptr);

    void setPage(const PreparedReport *report, int pageIndex);
    // Screen pixels per millimetre.
    void setScale(double pixelsPerMm);
    double scale() const { return m_scale; }
    // The page in millimetres at the current scale, with the border around it.
    QSize sizeHint() const override;

    static constexpr int Border = 12;

Q_SIGNALS:
    void sectionClicked(const QString &section);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString sectionAt(QPointF pixel) const;
    const PreparedPage *page() const;

    const PreparedReport *m_report = nullptr;
    int m_page = -1;
    double m_scale = 1;
};

} // namespace quelt::report
