/*
 * Maps each ReportType to its log name and dotted extension, and sorts attachment file names by
 * their endings. Report types are tried in DecodeOrder; text attachments are matched by three
 * fixed endings.
 */
#include "ReportType.h"

namespace quelt::meter {

QString reportTypeName(ReportType type)
{
    switch (type) {
    case ReportType::R01:
        return QStringLiteral("R01");
    case ReportType::R04:
        return QStringLiteral("R04");
    case ReportType::R06:
        return QStringLiteral("R06");
    case ReportType::R07:
        return QStringLiteral("R07");
    case ReportType::R08:
        return QStringLiteral("R08");
    }
    // Reached only by a value outside the enum; its extension is then a lone ".".
    return {};
}

QString reportExtension(ReportType type)
{
    return QLatin1Char('.') + reportTypeName(type);
}

bool reportTypeOfFileName(const QString &fileName, ReportType *type)
{
    // *type is written only on a match, so after false it holds what the caller put there. Case
    // matters: "a.r01" is no report.
    for (ReportType t : DecodeOrder) {
        if (fileName.endsWith(reportExtension(t), Qt::CaseSensitive)) {
            *type = t;
            return true;
        }
    }
    return false;
}

bool isTextAttachmentName(const QString &fileName)
{
    // Also case-sensitive: "a.r00" is no text attachment.
    return fileName.endsWith(QLatin1String(".R00")) || fileName.endsWith(QLatin1String(".RC0"))
        || fileName.endsWith(QLatin1String(".RC1"));
}

} // namespace quelt::meter
