#pragma once

#include "ReadingDate.h"
#include "SerialNumberMatched.h"

#include <QString>

namespace quelt::meter {

// What the decoder carries from one message to the next within one collection run (one
// department's fetch). The run creates it empty, so the date parts start at 0:
// - the reading date: ".R01", ".R04" and ".R08" reports replace it when their date is decoded;
//   ".R06" and ".R07" reports take it as it stands, which may be a date of an earlier message;
// - the name of the text attachment read last, shown for ".R06", ".R07" and ".R08" reports;
// - the SerialNumberMatched flag the serial checks write (the program's one).
struct MeterFetchState
{
    explicit MeterFetchState(SerialNumberMatched &flag)
        : serialNumberMatched(&flag)
    {
    }

    ReadingDate readingDate;
    QString textAttachmentName;
    SerialNumberMatched *serialNumberMatched;
};

} // namespace quelt::meter
