#include "AliasImport.h"

#include "core/common/ProgressSink.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"

#include <QSqlQuery>

namespace quelt::exchange {

AliasImport::AliasImport(QSqlDatabase db, ProgressSink &progress)
    : m_db(std::move(db))
    , m_progress(progress)
{
}

int AliasImport::stepFor(int codes)
{
    return qMax(1, codes / 100);
}

void AliasImport::run(int departmentId, const QStringList &accountCodes, const AliasList &aliases,
                      const std::function<bool()> &keepRunning)
{
    m_handled = 0;
    m_written = 0;
    const int codes = int(accountCodes.size());
    const int step = stepFor(codes);
    m_progress.setRange(0, codes);
    m_progress.setPosition(0);

    int userNameWidth = 0;
    for (const db::schema::Column &column : db::schema::table(db::schema::AccountCodes).columns) {
        if (column.name == QLatin1String("UserName"))
            userNameWidth = column.width;
    }
    QSqlQuery update(m_db);
    db::prepare(update, QStringLiteral("UPDATE AccountCodes SET UserName = :UserName "
                                       "WHERE DepartmentID = :DepartmentID AND AccountCode = :AccountCode"));
    int position = 0;
    for (const QString &code : accountCodes) {
        if (!keepRunning())
            break;
        const QString name = aliases.nameFor(code);
        if (!name.isEmpty()) {
            update.bindValue(QStringLiteral(":UserName"), name.left(userNameWidth));
            update.bindValue(QStringLiteral(":DepartmentID"), departmentId);
            update.bindValue(QStringLiteral(":AccountCode"), code);
            db::exec(update);
            ++m_written;
        }
        ++m_handled;
        if (m_handled % step == 0)
            m_progress.setPosition(position += step);
        m_progress.letEventsRun();
    }
}

} // namespace quelt::exchange
