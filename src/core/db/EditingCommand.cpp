/*
 * Runs an editing dialog's steps in order and turns any std::exception from them into one error
 * message. The masters are refreshed only when nothing failed.
 */
#include "EditingCommand.h"

#include "DbErrorText.h"

#include "core/common/MessageSink.h"
#include "core/texts/TextCatalogue.h"

namespace quelt::db {

namespace {

const QLatin1Char LineBreak('\n');

} // namespace

EditingCommand::EditingCommand(MessageSink &messages, std::function<void()> refreshMasters)
    : m_messages(messages)
    , m_refreshMasters(std::move(refreshMasters))
{
}

int EditingCommand::run(const Steps &steps)
{
    int result = 0;
    try {
        if (steps.prepare)
            steps.prepare();
        // Any result other than mrOk, not only Cancel, runs the cancel step.
        result = steps.showModal();
        if (result == mrOk) {
            if (steps.post)
                steps.post();
        } else if (steps.cancel) {
            steps.cancel();
        }
    } catch (const std::exception &e) {
        // The failure's text is taken before cancel runs, so the message describes the first
        // failure.
        const QString failure = DbErrorText::inWords(e);
        try {
            if (steps.cancel)
                steps.cancel();
        } catch (const std::exception &) {
            // The failure already being reported is the one the user can act on; a second one
            // while undoing it would only hide it.
        }
        m_messages.message(steps.failureText ? steps.failureText(failure) : failure, MsgDlgType::mtError, mbOK);
        return 0;
    }
    // Reached after OK and Cancel alike; the failure path has already returned 0 above.
    if (m_refreshMasters)
        m_refreshMasters();
    return result;
}

QString EditingCommand::failureWithCause(const QString &failure)
{
    return tx(146) + LineBreak + failure + LineBreak + tx(147);
}

// Takes the failure only to fit Steps::failureText, and leaves it out of the message.
QString EditingCommand::failureWithoutCause(const QString &)
{
    return tx(146) + LineBreak + tx(147);
}

} // namespace quelt::db
