/*
 * Implements the two ReportFolder kinds. DirectoryReportFolder reads and saves files in a disk
 * folder through joinInsideFolder and placeFile, and remembers which numbered names placeFile
 * chose. MemoryReportFolder keeps files in a hash and numbers taken names itself. Both refuse a
 * name that safeFileName would change before any storage is touched.
 */
#include "ReportFolder.h"

#include "MeterError.h"

#include "core/common/FilePlacement.h"
#include "core/common/SafeFileName.h"

#include <QFile>

namespace quelt::meter {

namespace {

void requireSafeName(const QString &fileName)
{
    // A name counts as plain only when safeFileName returns it unchanged; the empty name is
    // refused on its own.
    if (fileName.isEmpty() || safeFileName(fileName) != fileName)
        throw MeterError(QStringLiteral("\"%1\" is not a plain file name").arg(fileName));
}

} // namespace

QString DirectoryReportFolder::pathOf(const QString &fileName) const
{
    requireSafeName(fileName);
    // An empty path from joinInsideFolder is taken as a refusal of the name.
    const QString path = joinInsideFolder(m_folder, fileName);
    if (path.isEmpty())
        throw MeterError(QStringLiteral("\"%1\" cannot be used in the folder \"%2\"").arg(fileName, m_folder));
    return path;
}

QByteArray DirectoryReportFolder::read(const QString &fileName, qint64 maxBytes)
{
    QFile file(pathOf(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw MeterError(file.errorString());
    // The device error is checked after reading, because an empty result cannot tell a failed read
    // from an empty file.
    QByteArray bytes = maxBytes < 0 ? file.readAll() : file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        throw MeterError(file.errorString());
    return bytes;
}

QString DirectoryReportFolder::saveCopy(const QString &fileName, const QByteArray &bytes)
{
    pathOf(fileName); // refuses a name that is not a plain one
    const PlacedFile placed = placeFile(m_folder, fileName, bytes);
    if (!placed.error.isEmpty())
        throw MeterError(placed.error);
    // Only names that differ from the one asked for are recorded, so firstChoiceOf falls back to
    // the saved name for every other copy.
    if (placed.name != fileName)
        m_firstChoices.insert(placed.name, fileName);
    return placed.name;
}

QByteArray MemoryReportFolder::read(const QString &fileName, qint64 maxBytes)
{
    requireSafeName(fileName);
    const auto it = files.constFind(fileName);
    if (it == files.constEnd())
        throw MeterError(QStringLiteral("No such file or directory"));
    // A limit at or above the size returns the whole stored array; a smaller one returns its first
    // maxBytes bytes.
    if (maxBytes < 0 || it->size() <= maxBytes)
        return *it; // shared, not copied
    return it->left(maxBytes);
}

QString MemoryReportFolder::saveCopy(const QString &fileName, const QByteArray &bytes)
{
    requireSafeName(fileName);
    // The name check comes first, so an unsafe name reports the name error even when writes are
    // off.
    if (readOnly)
        throw MeterError(QStringLiteral("No space left on device"));
    // Example: if "a.R01" holds other bytes and "a_2.R01" is free, n=2 stores there; if "a.R01"
    // already holds these bytes, that name is returned with nothing written.
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? fileName : numberedFileName(fileName, n);
        const auto it = files.constFind(name);
        if (it == files.constEnd()) {
            files.insert(name, bytes);
            return name;
        }
        if (*it == bytes)
            return name;
    }
}

} // namespace quelt::meter
