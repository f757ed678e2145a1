/*
 * Maps an export source to its view and names the two filter columns, SerialNumber and UserName in
 * any case, whose values a set file quotes.
 */
#include "ExportSet.h"

#include "core/db/Schema.h"

namespace quelt::exchange {

QString sourceView(ExportSource source)
{
    return source == ExportSource::Machines ? db::schema::ExportMachineClicks : db::schema::ExportClicks;
}

bool quotesFilterValue(const QString &column)
{
    return column.compare(QLatin1String("SerialNumber"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0;
}

} // namespace quelt::exchange
