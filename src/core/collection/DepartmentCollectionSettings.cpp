/*
 * Turns a Departments record into the settings a collection needs, and throws for an empty record
 * or one whose DepartmentID is null. Fields are read by name through three small lambdas. A
 * missing or null field therefore yields an empty string, 0 or false instead of an error.
 */
#include "DepartmentCollectionSettings.h"
#include "core/db/Schema.h"

#include <QVariant>

namespace quelt::collection {

namespace column = db::schema::column;

DepartmentCollectionSettings DepartmentCollectionSettings::fromRecord(const QSqlRecord &department)
{
    const QVariant id = department.value(column::DepartmentID);
    if (department.isEmpty() || id.isNull())
        throw DepartmentSettingsError(QStringLiteral("There is no current department."));

    const auto text = [&](const char *field) { return department.value(QLatin1String(field)).toString(); };
    const auto number = [&](const char *field) { return department.value(QLatin1String(field)).toInt(); };
    const auto flag = [&](const char *field) { return department.value(QLatin1String(field)).toBool(); };

    DepartmentCollectionSettings s;
    s.departmentId = id.toInt();
    s.name = text("Name");
    // Both ports are passed, whichever protocol MailType selects.
    s.mailbox = mail::MailboxSettings::forDepartment(number("MailType"), text("MailServer"), text("MailBoxID"),
                                                     text("Password"), number("PopPort"), number("ImapPort"),
                                                     text("IMAPFolder"), flag("UseSSL"), flag("UseSPA"));
    s.temporaryDirectory = text("TemporaryDirectory");
    s.archiveDirectory = text("ArchiveDirectory");
    s.autoArchive = flag("AutoArchive");
    s.autoPurge = flag("AutoPurge");
    s.deleteOnRead = flag("DeleteOnRead");
    return s;
}

} // namespace quelt::collection
