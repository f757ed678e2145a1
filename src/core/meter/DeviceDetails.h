#pragma once

#include <QString>

namespace quelt::meter {

// What the text attachment of one message says about its device. Empty when a message starts;
// a serial number that differs from a report's clears all four.
struct DeviceDetails
{
    QString deviceName;
    QString location;
    QString serialNumber;
    QString machineCode;

    void clear() { *this = DeviceDetails(); }
    bool operator==(const DeviceDetails &) const = default;
};

} // namespace quelt::meter
