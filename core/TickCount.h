// One reading of the system's millisecond tick count.
#pragma once

#include "platform/WinTypes.h"

class CTickCount {
public:
    CTickCount() = default;

    // Stores and returns the milliseconds since the computer started (time asleep
    // included), in 32 bits, so the value wraps after about 49.7 days.
    DWORD Start();
    // The stored reading; 0 until Start.
    DWORD GetTick() const { return m_tick; }

    // The current tick count, as Start reads it.
    static DWORD Now();

private:
    DWORD m_tick = 0;
};
