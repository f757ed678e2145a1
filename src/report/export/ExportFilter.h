#pragma once

// The formats prepared reports are written in (the preview's Export menu): each a filter, in one
// fixed list in the order the menu shows them, PDF first.

#include "ExportProgress.h"

#include "core/common/CheckedFile.h"
#include "report/engine/PreparedReport.h"

#include <QList>
#include <QString>

namespace quelt::report {

// What an export throws: the file it could not write, and why.
using ExportError = quelt::FileWriteError;

class ExportFilter
{
public:
    virtual ~ExportFilter() = default;
    // A key that does not change with the language ("pdf").
    virtual QString id() const = 0;
    // The name shown in the menu and the file dialog, in the layer's language.
    virtual QString name() const = 0;
    // The file name pattern ("*.pdf") and the suffix added to a name without one ("pdf").
    virtual QString pattern() const = 0;
    virtual QString suffix() const = 0;
    // Writes the pages; throws ExportError, or ExportCancelled when `progress` was cancelled.
    void write(const PreparedReport &report, const QString &path, ExportProgress *progress = nullptr) const;

protected:
    virtual void writeFile(const PreparedReport &report, const QString &path, ExportProgress &progress) const = 0;
};

class ExportFilters
{
public:
    // Every registered filter; PDF is always there.
    static QList<const ExportFilter *> all();
    static const ExportFilter *find(const QString &id);
};

} // namespace quelt::report
