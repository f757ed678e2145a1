#pragma once

namespace quelt::meter {

// Whether the serial number of a message's text attachment equalled that of its binary report at
// the last serial check. The decoder writes it; the totals steps copy a device's name, machine
// code and location into Machines only while it is set. False at start and never reset.
//
// The program keeps one process-wide flag (processWide()); the decoder writes the flag its
// collection run was given, so tests can hand it one of their own.
class SerialNumberMatched
{
public:
    bool value() const { return m_value; }
    void set(bool matched) { m_value = matched; }

    static SerialNumberMatched &processWide();

private:
    bool m_value = false;
};

} // namespace quelt::meter
