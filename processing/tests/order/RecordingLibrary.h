// Recording stand-ins of the wave library's exported functions, defined by this test program
// itself so that they take the place of the shared library's at load time. Each call is kept
// with a copy of the record it was handed, as it was on entry.
#pragma once

#include "wavelib/include/Swellkit64.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace recording {

struct Call {
    std::string name;
    std::vector<uint8_t> record; // the record on entry (empty for calls without one)
    int argument = 0;            // the integer argument of the pre-processing calls

    template <typename T>
    T As() const
    {
        T value{};
        if (record.size() == sizeof(T))
            std::memcpy(&value, record.data(), sizeof(T));
        return value;
    }
};

// Every call since the last Reset.
extern std::vector<Call> g_calls;
// What QLProcess returns.
extern unsigned char g_processResult;

void Reset();
// The names of the calls in order.
std::vector<std::string> Names();

} // namespace recording
