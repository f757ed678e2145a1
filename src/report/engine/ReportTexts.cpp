/*
 * Holds the English text of each report-layer message in a table indexed by key, and lets resource
 * files replace those texts at run time. text looks first in a shared override map filled by
 * loadFile, then falls back to the table. id gives the name a file uses for each key.
 * loadForLanguage reads the French file at most once per run, and reset clears the overrides and
 * that once-flag together so the file can be read again.
 */
#include "ReportTexts.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace quelt::report {

namespace {

struct Entry
{
    // The key's name in a resource file; file keys are compared with it exactly, letter case
    // included.
    const char *id;
    // The text used when no resource file overrides it, converted from UTF-8.
    const char *english;
};

// Indexed by ReportTexts::Key, so entry n belongs to the n-th enumerator. The two lists must stay
// in the same order, and a key added to the enum needs its entry at the same place here.
const Entry entries[ReportTexts::KeyCount] = {
    {"Preview.Title", "Preview"},
    {"Preview.First", "First page"},
    {"Preview.Prior", "Previous page"},
    {"Preview.Next", "Next page"},
    {"Preview.Last", "Last page"},
    {"Preview.PageOfPages", "Page %1 of %2"},
    {"Preview.Zoom", "Zoom"},
    {"Preview.WholePage", "Whole page"},
    {"Preview.PageWidth", "Page width"},
    {"Preview.Print", "Print"},
    {"Preview.Export", "Export"},
    {"Preview.Close", "Close"},
    {"Export.Pdf", "PDF file"},
    {"Export.Html", "HTML file"},
    {"Export.Xlsx", "Spreadsheet (.xlsx; the older binary .xls cannot be written)"},
    {"Export.Xml", "XML spreadsheet (2003)"},
    {"Export.Rtf", "RTF document"},
    {"Export.Tiff", "TIFF image (all pages)"},
    {"Export.Csv", "CSV file (separator \";\")"},
    {"Export.Ods", "OpenDocument spreadsheet"},
    {"Export.Odt", "OpenDocument text"},
    {"Export.Failed", "The report could not be written to %1:\n%2"},
    {"Print.Failed", "The report could not be printed."},
    {"Preview.NoPages", "The report has no pages."},
    {"Designer.Title", "Report Designer - %1"},
    {"Designer.Untitled", "Untitled"},
    {"Designer.MenuFile", "&File"},
    {"Designer.New", "&New"},
    {"Designer.Open", "&Open..."},
    {"Designer.Save", "&Save"},
    {"Designer.SaveAs", "Save &As..."},
    {"Designer.PageSetup", "Page Set&up..."},
    {"Designer.Preview", "Pre&view"},
    {"Designer.Close", "&Close"},
    {"Designer.MenuEdit", "&Edit"},
    {"Designer.Undo", "&Undo"},
    {"Designer.Redo", "&Redo"},
    {"Designer.Copy", "&Copy"},
    {"Designer.Paste", "&Paste"},
    {"Designer.Delete", "&Delete"},
    {"Designer.MenuInsert", "&Insert"},
    {"Designer.InsertText", "&Text"},
    {"Designer.InsertLine", "&Line"},
    {"Designer.InsertRectangle", "&Rectangle"},
    {"Designer.MenuView", "&View"},
    {"Designer.ZoomIn", "Zoom &In"},
    {"Designer.ZoomOut", "Zoom &Out"},
    {"Designer.FitPageWidth", "&Fit page width"},
    {"Designer.MenuBand", "&Band"},
    {"Designer.BandUp", "Move Band &Up"},
    {"Designer.BandDown", "Move Band &Down"},
    {"Designer.Band.ReportTitle", "Report Title"},
    {"Designer.Band.PageHeader", "Page Header"},
    {"Designer.Band.GroupHeader", "Group Header"},
    {"Designer.Band.MasterData", "Master Data"},
    {"Designer.Band.GroupFooter", "Group Footer"},
    {"Designer.Band.ReportSummary", "Report Summary"},
    {"Designer.Band.PageFooter", "Page Footer"},
    {"Designer.Band.Header", "Header"},
    {"Designer.Band.Footer", "Footer"},
    {"Designer.Data", "Data"},
    {"Designer.Variables", "Variables"},
    {"Designer.SystemVariables", "System Variables"},
    {"Designer.Properties", "Properties"},
    {"Designer.PropertiesHint", "Select one band or object to see and change its properties."},
    {"Designer.Prop.Name", "Name"},
    {"Designer.Prop.Text", "Text"},
    {"Designer.Prop.Font", "Font"},
    {"Designer.Prop.BandFont", "Band's font"},
    {"Designer.Prop.Alignment", "Alignment"},
    {"Designer.Align.Left", "Left"},
    {"Designer.Align.Center", "Centre"},
    {"Designer.Align.Right", "Right"},
    {"Designer.Align.Justify", "Justified"},
    {"Designer.Align.Top", "Top"},
    {"Designer.Align.Middle", "Middle"},
    {"Designer.Align.Bottom", "Bottom"},
    {"Designer.Prop.WordWrap", "Word wrap"},
    {"Designer.Prop.Fill", "Fill"},
    {"Designer.Prop.Frame", "Frame"},
    {"Designer.Frame.Left", "Left"},
    {"Designer.Frame.Top", "Top"},
    {"Designer.Frame.Right", "Right"},
    {"Designer.Frame.Bottom", "Bottom"},
    {"Designer.Prop.FrameWidth", "Frame width"},
    {"Designer.Prop.FrameColor", "Frame colour"},
    {"Designer.Color.None", "None"},
    {"Designer.Color.Choose", "Choose..."},
    {"Designer.Prop.Format", "Display format"},
    {"Designer.Format.Text", "Text"},
    {"Designer.Format.Number", "Number"},
    {"Designer.Format.Date", "Date and time"},
    {"Designer.Format.Boolean", "Boolean"},
    {"Designer.Prop.Left", "Left (mm)"},
    {"Designer.Prop.Top", "Top (mm)"},
    {"Designer.Prop.Width", "Width (mm)"},
    {"Designer.Prop.Height", "Height (mm)"},
    {"Designer.Prop.DataSet", "Data set"},
    {"Designer.Prop.Condition", "Condition"},
    {"Designer.Prop.StartNewPage", "Start a new page"},
    {"Designer.Prop.DrillDown", "Drill-down"},
    {"Designer.Prop.ExpandDrillDown", "Open at start"},
    {"Designer.Prop.ShowFooter", "Footer when closed"},
    {"Designer.PaperSize", "Paper"},
    {"Designer.PaperCustom", "Custom"},
    {"Designer.Orientation", "Orientation"},
    {"Designer.Portrait", "Portrait"},
    {"Designer.Landscape", "Landscape"},
    {"Designer.MarginLeft", "Left margin (mm)"},
    {"Designer.MarginTop", "Top margin (mm)"},
    {"Designer.MarginRight", "Right margin (mm)"},
    {"Designer.MarginBottom", "Bottom margin (mm)"},
    {"Designer.SaveChanges", "Save the changes to %1?"},
    {"Designer.Filter", "Report Template (*.fr3)"},
    {"Designer.SaveFailed", "The report could not be saved:\n%1"},
    {"Designer.OpenFailed", "The report could not be opened:\n%1"},
    {"Designer.DataFailed", "The data could not be read:\n%1"},
    {"Designer.Step.InsertBand", "Insert band"},
    {"Designer.Step.InsertObject", "Insert object"},
    {"Designer.Step.Delete", "Delete"},
    {"Designer.Step.Move", "Move"},
    {"Designer.Step.Resize", "Resize"},
    {"Designer.Step.BandHeight", "Band height"},
    {"Designer.Step.MoveBand", "Move band"},
    {"Designer.Step.Paste", "Paste"},
    {"Engine.DataHeaderAlone", "%1: a data header without a data band below it"},
    {"Engine.DataFooterAlone", "%1: a data footer without a data band above it"},
    {"Engine.GroupFooterAlone", "%1: a group footer without a group"},
    {"Engine.GroupHeaderAlone", "%1: a group header without a data band below it"},
    {"Engine.NoDataSet", "%1: no data set"},
    {"Engine.DataSetMissing", "%1: the data set \"%2\" is missing"},
    {"Engine.UnknownDataSet", "unknown data set \"%1\""},
    {"Engine.UnknownField", "the data set \"%1\" has no field \"%2\""},
    {"Engine.UnknownVariable", "unknown variable \"%1\""},
    {"Engine.VariableLoop", "the variable \"%1\" refers to itself"},
    {"Engine.NotInGroupCondition", "%1 cannot be used in a group condition"},
    {"Engine.NoDataBand", "%1 names no data band \"%2\""},
};

struct State
{
    // Texts read from resource files, keyed by the Key value. A key that is absent here falls back
    // to its English entry.
    QHash<int, QString> overrides;
    // Set by the first French request, whether or not the file exists, so later requests do not
    // look for the file again until reset.
    bool frenchLoaded = false;
};

State &state()
{
    // Built on first use and kept for the rest of the run; every function here shares this one
    // instance.
    static State s;
    return s;
}

} // namespace

QString ReportTexts::text(Key key)
{
    // Out-of-range keys, KeyCount included, give an empty string instead of indexing the table.
    if (key < 0 || key >= KeyCount)
        return {};
    const auto it = state().overrides.constFind(key);
    if (it != state().overrides.cend())
        return *it;
    return QString::fromUtf8(entries[key].english);
}

QString ReportTexts::id(Key key)
{
    return key >= 0 && key < KeyCount ? QString::fromLatin1(entries[key].id) : QString();
}

bool ReportTexts::loadForLanguage(int language, const QString &programFolder)
{
    // Any other language, and any French request after the first, return false and leave the texts
    // unchanged.
    if (language != French || state().frenchLoaded)
        return false;
    // Marked before the file is looked for, so a missing file is not searched for again.
    state().frenchLoaded = true;
    const QString path = QDir(programFolder).filePath(fileName());
    // Returns false for a missing file just as for an unreadable one; in both cases the texts stay
    // as they were.
    return QFile::exists(path) && loadFile(path);
}

bool ReportTexts::loadFile(const QString &path)
{
    QFile file(path);
    // A file over 1 MiB is refused whole, before any of it is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return false;
    const QString content = QString::fromUtf8(file.readAll());
    for (QString line : content.split(QLatin1Char('\n'))) {
        // Lines are split at '\n', so a '\r' left by Windows line ends is cut off here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines, and lines whose first non-blank character is '#', carry no key.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A line without '=' (index -1), or one that starts with '=' (an empty key), is skipped.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // The value is not trimmed, so blanks after '=' stay in the text. A written backslash-n
        // pair becomes a line break, which the two-line failure messages need.
        QString value = line.mid(equals + 1);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        // Each line is checked against every id. A later line with the same key replaces the
        // earlier text, and overrides from files read before stay unless they are replaced.
        for (int k = 0; k < KeyCount; ++k) {
            if (key == QLatin1String(entries[k].id)) {
                state().overrides.insert(k, value);
                break;
            }
        }
    }
    // Returns true once the file has been read, even when no line matched a key.
    return true;
}

void ReportTexts::reset()
{
    // Clears all overrides and the French flag together.
    state() = State();
}

} // namespace quelt::report
