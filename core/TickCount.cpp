/*
 * Reads the boot-time clock in milliseconds, falling back to the monotonic clock when that fails,
 * and keeps the low 32 bits.
 */
#include "core/TickCount.h"

#include <cstdint>
#include <ctime>

DWORD CTickCount::Now()
{
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0 && clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return 0;
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000u;
    return static_cast<DWORD>(ms);
}

DWORD CTickCount::Start()
{
    m_tick = Now();
    return m_tick;
}
