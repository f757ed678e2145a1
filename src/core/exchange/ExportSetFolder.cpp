#include "ExportSetFolder.h"

#include "ExchangeError.h"

#include <QDir>
#include <QFile>

namespace quelt::exchange {

ExportSetFolder::ExportSetFolder(const QString &programFolder)
    : m_path(QDir(programFolder).filePath(QStringLiteral("ExportSets")))
{
}

QString ExportSetFolder::filePath(const QString &name) const
{
    return QDir(m_path).filePath(name);
}

QStringList ExportSetFolder::names() const
{
    // By name without regard to case, the order the sets' folder lists them in on the systems
    // the sets come from.
    return QDir(m_path).entryList({QStringLiteral("*.qes")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

void ExportSetFolder::remove(const QString &name) const
{
    QFile file(filePath(name));
    if (!file.remove())
        throw ExchangeError(QStringLiteral("Cannot delete the export set %1: %2")
                                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
}

} // namespace quelt::exchange
