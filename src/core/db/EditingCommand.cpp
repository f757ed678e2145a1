#include "EditingCommand.h"

#include "Transaction.h"

#include "core/common/ExceptionText.h"
#include "core/common/MessageSink.h"
#include "core/texts/TextCatalogue.h"

#include <optional>

namespace quelt::db {

namespace {

const QLatin1Char LineBreak('\n');

} // namespace

EditingCommand::EditingCommand(QSqlDatabase db, MessageSink &messages, std::function<void()> refreshMasters)
    : m_db(std::move(db))
    , m_messages(messages)
    , m_refreshMasters(std::move(refreshMasters))
{
}

int EditingCommand::run(const Steps &steps)
{
    std::optional<Transaction> transaction;
    int result = 0;
    try {
        if (steps.prepare)
            steps.prepare();
        transaction.emplace(m_db);
        if (steps.prepareInTransaction)
            steps.prepareInTransaction();
        result = steps.showModal();
        if (result == mrOk) {
            if (steps.post)
                steps.post();
            transaction->commit();
        } else {
            // Rolled back first, so that what the data set reads again is what the database holds.
            transaction->rollback();
            if (steps.cancel)
                steps.cancel();
        }
    } catch (const std::exception &e) {
        const QString failure = exceptionText(e);
        try {
            if (transaction)
                transaction->rollback();
            if (steps.cancel)
                steps.cancel();
        } catch (const std::exception &) {
            // The failure already being reported is the one the user can act on; a second one
            // while undoing it would only hide it.
        }
        m_messages.message(steps.failureText ? steps.failureText(failure) : failure, MsgDlgType::mtError, mbOK);
        return 0;
    }
    if (m_refreshMasters)
        m_refreshMasters();
    return result;
}

QString EditingCommand::failureWithCause(const QString &failure)
{
    return tx(146) + LineBreak + failure + LineBreak + tx(147);
}

QString EditingCommand::failureWithoutCause(const QString &)
{
    return tx(146) + LineBreak + tx(147);
}

} // namespace quelt::db
