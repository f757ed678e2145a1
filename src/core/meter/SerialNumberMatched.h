#pragma once

namespace quelt::meter {

// Whether the serial number of a message's text attachment equalled that of its binary report at
// the last serial check. The decoder writes it; the totals steps copy a device's name, machine
// code and location into Machines only while it is set. False at start and never reset.
//
// The program keeps one flag for as long as it runs: its start-up makes it and hands it to the
// collection (whose decoder writes it) and to every processing run (which reads it); tests hand
// each their own.
class SerialNumberMatched
{
public:
    bool value() const { return m_value; }
    void set(bool matched) { m_value = matched; }

private:
    bool m_value = false;
};

} // namespace quelt::meter
