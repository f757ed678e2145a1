#pragma once

#include "report/engine/Report.h"

#include <QDialog>

class QAction;
class QComboBox;
class QMenu;
class QMenuBar;
class QToolBar;

namespace quelt::report {

class DesignerCanvas;
class DesignerDataSource;
class DesignerDataTree;
class DesignerDocument;
class DesignerHost;
class DesignerPropertyPanel;

// The report designer (modal): the page with its bands and objects in the middle, the data tree
// on the left, the properties on the right. It edits the report's template in place and saves it
// as a template file; the preview prepares it over the live data sets.
class ReportDesigner : public QDialog
{
    Q_OBJECT

public:
    ReportDesigner(Report &report, const DesignerDataSource &data, QWidget *parent = nullptr);
    ReportDesigner(Report &report, const DesignerDataSource &data, DesignerHost &host, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    DesignerDocument &document() { return *m_document; }
    QString fileName() const { return m_fileName; }
    // The file to save to; set when the template was loaded from it.
    void setFileName(const QString &fileName);

    DesignerCanvas *canvas = nullptr;
    DesignerDataTree *tree = nullptr;
    DesignerPropertyPanel *properties = nullptr;
    QMenuBar *menuBar = nullptr;
    QToolBar *toolBar = nullptr;
    QAction *actNew = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actPageSetup = nullptr;
    QAction *actPreview = nullptr;
    QAction *actClose = nullptr;
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;
    QAction *actCut = nullptr;
    QAction *actCopy = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actPaste = nullptr;
    QAction *actDelete = nullptr;
    QAction *actInsertText = nullptr;
    QAction *actInsertLine = nullptr;
    QAction *actInsertRectangle = nullptr;
    QAction *actZoomIn = nullptr;
    QAction *actZoomOut = nullptr;
    QAction *actFitPageWidth = nullptr;
    // "Fit page width", then the zoom steps in percent.
    QComboBox *cbZoom = nullptr;
    QAction *actBandUp = nullptr;
    QAction *actBandDown = nullptr;
    QMenu *mnuBands = nullptr;
    // One per band type, in BandType order.
    QList<QAction *> actInsertBand;

public Q_SLOTS:
    void newReport();
    void openReport();
    // False when the template was not saved (cancelled, failed).
    bool save();
    bool saveAs();
    void pageSetup();
    void preview();
    void insertObject(int kind);

protected:
    void reject() override;

private:
    void buildActions();
    void buildLayout();
    void updateTitle();
    void updateActions();
    void showZoom();
    // Asks to save unsaved changes; false when the user cancels.
    bool mayDiscard();
    void templateReplaced();

    Report &m_report;
    const DesignerDataSource &m_data;
    DesignerHost &m_host;
    DesignerDocument *m_document = nullptr;
    QString m_fileName;
};

} // namespace quelt::report
