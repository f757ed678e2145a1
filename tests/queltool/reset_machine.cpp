// The administrator tool's Reset Machine as a process of its own, for the tests of two programs on
// one database: reset_machine <tool folder> resets the first device of the first department
// (what the tool shows current after connecting), as QueltDB.ini in the folder reaches it.
// Exit code 0 when the tool showed no message; the messages go to the standard error.
#include "queltool/core/TdmADOQuelt.h"

#include "core/common/MessageSink.h"
#include "core/settings/AppPath.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

class ErrorOutput : public quelt::MessageSink
{
public:
    int message(const QString &text, quelt::MsgDlgType, quelt::MsgDlgButtons) override
    {
        QTextStream(stderr) << text << Qt::endl;
        ++shown;
        return quelt::mrOk;
    }
    int shown = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    quelt::AppPath::set(QString::fromLocal8Bit(argv[1]));
    ErrorOutput messages;
    quelt::tool::TdmADOQuelt dm(messages, [&messages](const QString &text) { messages.message(text, {}, {}); });
    if (!dm.ConnectDatabase())
        return 1;
    dm.ResetMachine();
    return messages.shown == 0 ? 0 : 1;
}
