#pragma once

#include <QString>

namespace quelt::collection {

// The list row of one message: sender, subject, attachment name, name of the saved copy and
// status, as the outcomes of its reports wrote them (the last writer of a cell wins).
struct CollectionRow
{
    QString from;
    QString subject;
    QString attachment;
    QString copyName;
    QString status;

    bool operator==(const CollectionRow &) const = default;
};

// What a collection run shows while it goes: the collection dialog implements it, tests record
// it. Every method has a default that does nothing.
class CollectionObserver
{
public:
    virtual ~CollectionObserver() = default;

    // Collecting for every department: the run moves on to this department; the list is emptied.
    virtual void departmentStarted(const QString &name) { (void)name; }
    // The message count found at connection.
    virtual void messageCountKnown(int count) { (void)count; }
    // The fetch of `count` messages begins: one list row per message, progress 0..count.
    virtual void fetchStarted(int count) { (void)count; }
    // Message `number` (1..count) has a new row.
    virtual void rowChanged(int number, const CollectionRow &row)
    {
        (void)number;
        (void)row;
    }
    // Message `number` is done: progress position; queued window messages may run.
    virtual void messageDone(int number) { (void)number; }
    // The run has ended (text 115 in the dialog).
    virtual void completed() {}
    // A long step begins (true) or ends (false): the hourglass cursor. Calls nest.
    virtual void setBusy(bool busy) { (void)busy; }
};

} // namespace quelt::collection
