#pragma once

#include "core/common/Clock.h"
#include "core/common/MessageSink.h"
#include "core/meter/SerialNumberMatched.h"
#include "quelt/LiveForms.h"
#include "quelt/QueltServices.h"
#include "report/engine/PreparedReport.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class QWidget;

namespace quelt::test {

// Records the messages the windows show and answers with a scripted result.
class RecordingMessages : public MessageSink
{
public:
    struct Shown
    {
        QString text;
        MsgDlgType type;
        MsgDlgButtons buttons;
    };

    int message(const QString &text, MsgDlgType type, MsgDlgButtons buttons) override
    {
        shown.append({text, type, buttons});
        return answer;
    }
    QStringList texts() const
    {
        QStringList list;
        for (const Shown &s : shown)
            list << s.text;
        return list;
    }

    QList<Shown> shown;
    int answer = mrOk;
};

// Runs the check on the next modal dialog as soon as it shows; a dialog the check left open (a
// failed check) is closed, so that the test goes on.
void onNextModal(const std::function<void(QWidget *)> &check);

class FixedClock : public Clock
{
public:
    QDateTime now() const override { return when; }
    QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
};

// A program folder of its own, a machine settings store of its own and the windows' services with
// recorders in place of the message dialog, the platform's error box and the help viewer, for one
// test; everything is put back when it goes.
class QueltTestEnvironment
{
public:
    QueltTestEnvironment();
    ~QueltTestEnvironment();

    QString programFolder() const;
    QString machineSettingsPath() const;
    // Writes the machine settings store (section [Quelt]) with the given lines.
    void writeMachineSettings(const QByteArray &lines) const;
    // Every text number becomes "#<number>", so a control shows which number it took; false when
    // the language file cannot be written.
    bool useNumberedTexts() const;

    RecordingMessages messages;
    FixedClock clock;
    meter::SerialNumberMatched serialNumberMatched;
    // The test's references to the program's dialogs.
    LiveForms liveForms;
    // What the windows of the test are given: the recorders above, the network's mailboxes.
    QueltServices services = QueltServices::real();
    QStringList platformErrors;
    QStringList platformQuestions;
    bool platformAnswer = true;
    QStringList platformNotices;
    QStringList helpOpened; // "file|topic"
    // The reports the program showed, prepared as the preview would show them.
    QList<report::PreparedReport> reportsShown;

private:
    QTemporaryDir m_dir;
    QByteArray m_previousStore;
};

} // namespace quelt::test
