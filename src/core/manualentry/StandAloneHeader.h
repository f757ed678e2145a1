#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace quelt::manualentry {

// What manual entry's header says about the readings typed under it: the device chosen, the date
// and time of the reading and the device details. Every StandAloneData row stored carries it.
struct StandAloneHeader
{
    QString serialNumber; // empty while no device is chosen
    QString modelName; // of the chosen device, from the device list
    QDate readingDate;
    QTime readingTime;
    QString location;
    QString deviceName;
    QString machineCode;

    // The reading date joined with the time of day, in whole seconds, as a naive value.
    QDateTime readingDateTime() const;
};

} // namespace quelt::manualentry
