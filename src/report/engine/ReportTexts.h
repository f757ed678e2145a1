#pragma once

#include <QString>

namespace quelt::report {

// The report layer's own texts (preview, export names, designer), English unless a resource file
// replaces them. The French one, "french.frc" in the program folder, is a UTF-8 file of
// "key=value" lines ('#' starts a comment line); the keys are the ids below.
class ReportTexts
{
public:
    enum Key {
        PreviewTitle,
        FirstPage,
        PriorPage,
        NextPage,
        LastPage,
        PageOfPages, // "%1" the page, "%2" the count
        Zoom,
        WholePage,
        PageWidth,
        Print,
        Export,
        Close,
        ExportPdf,
        ExportHtml,
        ExportXlsx,
        ExportXml,
        ExportRtf,
        ExportTiff,
        ExportCsv,
        ExportOds,
        ExportOdt,
        ExportFailed, // "%1" the file, "%2" the reason
        PrintFailed,
        NoPages,
        DesignerTitle,
        Untitled,
        MenuFile,
        FileNew,
        FileOpen,
        FileSave,
        FileSaveAs,
        PageSetup,
        DesignerPreview,
        DesignerClose,
        MenuEdit,
        Undo,
        Redo,
        Copy,
        Paste,
        Delete,
        MenuInsert,
        InsertText,
        InsertLine,
        InsertRectangle,
        MenuView,
        ZoomIn,
        ZoomOut,
        FitPageWidth,
        MenuBand,
        BandUp,
        BandDown,
        BandReportTitle,
        BandPageHeader,
        BandGroupHeader,
        BandMasterData,
        BandGroupFooter,
        BandReportSummary,
        BandPageFooter,
        BandDataHeader,
        BandDataFooter,
        TreeData,
        TreeVariables,
        TreeSystemVariables,
        Properties,
        PropertiesHint,
        PropName,
        PropText,
        PropFont,
        PropBandFont,
        PropAlignment,
        AlignLeft,
        AlignCenter,
        AlignRight,
        AlignJustify,
        AlignTop,
        AlignMiddle,
        AlignBottom,
        PropWordWrap,
        PropFill,
        PropFrame,
        FrameLeft,
        FrameTop,
        FrameRight,
        FrameBottom,
        PropFrameWidth,
        PropFrameColor,
        ColorNone,
        ColorChoose,
        PropFormat,
        FormatText,
        FormatNumber,
        FormatDate,
        FormatBoolean,
        PropLeft,
        PropTop,
        PropWidth,
        PropHeight,
        PropDataSet,
        PropCondition,
        PropStartNewPage,
        PropDrillDown,
        PropExpandDrillDown,
        PropShowFooter,
        PaperSize,
        PaperCustom,
        Orientation,
        Portrait,
        Landscape,
        MarginLeft,
        MarginTop,
        MarginRight,
        MarginBottom,
        SaveChanges,
        TemplateFilter,
        SaveFailed,
        OpenFailed,
        DataFailed,
        // The names of the designer's undo steps.
        StepInsertBand,
        StepInsertObject,
        StepDelete,
        StepMove,
        StepResize,
        StepBandHeight,
        StepMoveBand,
        StepPaste,
        // The band engine's warnings and the errors of its expressions ("%1" the band or name).
        WarnDataHeaderAlone,
        WarnDataFooterAlone,
        WarnGroupFooterAlone,
        WarnGroupHeaderAlone,
        WarnNoDataSet,
        WarnDataSetMissing,
        ErrUnknownDataSet,
        ErrUnknownField,
        ErrUnknownVariable,
        ErrVariableLoop,
        ErrNotInGroupCondition,
        ErrNoDataBand,
        KeyCount
    };

    static QString text(Key key);
    // The id of a key in the resource file ("Preview.First").
    static QString id(Key key);

    // When the language is French (2), loads "french.frc" from the program folder, once per run; a
    // missing file changes nothing. Returns whether texts were loaded by this call.
    static bool loadForLanguage(int language, const QString &programFolder);
    // Reads a resource file: known keys replace their texts, unknown ones are ignored. False when
    // the file cannot be read.
    static bool loadFile(const QString &path);
    // Back to English, and a later loadForLanguage reads the file again (tests).
    static void reset();

    static constexpr int French = 2;
    static QString fileName() { return QStringLiteral("french.frc"); }
};

} // namespace quelt::report
