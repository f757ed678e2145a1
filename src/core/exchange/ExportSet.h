#pragma once

#include <QString>
#include <QStringList>

namespace quelt::exchange {

// Where an export set reads its rows: the editor's "Reading Selection".
enum class ExportSource {
    Accounts, // ExportClicks: one row per device and account code
    Machines, // ExportMachineClicks: one row per device
};

// The view behind a source.
QString sourceView(ExportSource source);

// The ordering that the Accounts source offers besides its single columns.
inline const QString CompositeOrdering = QStringLiteral("DepartmentID,SerialNumber,AccountCode");

// One saved export: the columns to write in their order, an optional filter (one column equal to
// one value) and an optional ordering with its direction. An empty filter column or ordering means
// "None".
struct ExportSet
{
    ExportSource source = ExportSource::Accounts;
    QStringList columns;
    QString filterColumn;
    QString filterValue;
    QString ordering;
    bool descending = false;

    bool hasFilter() const { return !filterColumn.isEmpty(); }
    bool hasOrdering() const { return !ordering.isEmpty(); }
    bool operator==(const ExportSet &) const = default;
};

// Whether a filter on that column writes its value between single quotes (the text columns).
bool quotesFilterValue(const QString &column);

} // namespace quelt::exchange
