#pragma once

#include "core/common/QueltError.h"
#include "core/mail/MailboxSettings.h"

#include <QSqlRecord>
#include <QString>

namespace quelt::collection {

// A department's row cannot be used for a collection (there is no current department).
class DepartmentSettingsError : public QueltError
{
public:
    using QueltError::QueltError;
};

// What a collection takes from a department's Departments row: the mailbox (MailType 0 is POP3,
// any other value IMAP; server, mailbox name, password, port, folder, UseSSL, UseSPA) and the
// folders and switches of the steps after the process run.
struct DepartmentCollectionSettings
{
    int departmentId = -1;
    QString name;
    mail::MailboxSettings mailbox;
    QString temporaryDirectory;
    QString archiveDirectory;
    bool autoArchive = false;
    bool autoPurge = false;
    bool deleteOnRead = false;

    // Throws DepartmentSettingsError when the record is no department's row.
    static DepartmentCollectionSettings fromRecord(const QSqlRecord &department);
};

} // namespace quelt::collection
