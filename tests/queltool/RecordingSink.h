#pragma once

#include "core/common/MessageSink.h"

#include <QList>
#include <QStringList>

namespace quelt::tool::test {

// Records the messages shown and answers the questions from a script (Yes when the script is out).
class RecordingSink : public quelt::MessageSink
{
public:
    struct Shown
    {
        QString text;
        quelt::MsgDlgType type;
        quelt::MsgDlgButtons buttons;
    };

    int message(const QString &text, quelt::MsgDlgType type, quelt::MsgDlgButtons buttons) override
    {
        shown.append(Shown{text, type, buttons});
        if (type != quelt::MsgDlgType::mtConfirmation)
            return quelt::mrOk;
        return answers.isEmpty() ? int(quelt::mrYes) : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Shown &s : shown)
            result.append(s.text);
        return result;
    }
    QString last() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
    QList<int> answers;
};

} // namespace quelt::tool::test
