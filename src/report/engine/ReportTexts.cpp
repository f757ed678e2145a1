#include "ReportTexts.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace quelt::report {

namespace {

struct Entry
{
    const char *id;
    const char *english;
};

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
};

struct State
{
    QHash<int, QString> overrides;
    bool frenchLoaded = false;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

QString ReportTexts::text(Key key)
{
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
    if (language != French || state().frenchLoaded)
        return false;
    state().frenchLoaded = true;
    const QString path = QDir(programFolder).filePath(fileName());
    return QFile::exists(path) && loadFile(path);
}

bool ReportTexts::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
        return false;
    const QString content = QString::fromUtf8(file.readAll());
    for (QString line : content.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1);
        value.replace(QLatin1String("\\n"), QLatin1String("\n"));
        for (int k = 0; k < KeyCount; ++k) {
            if (key == QLatin1String(entries[k].id)) {
                state().overrides.insert(k, value);
                break;
            }
        }
    }
    return true;
}

void ReportTexts::reset()
{
    state() = State();
}

} // namespace quelt::report
