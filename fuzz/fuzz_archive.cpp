// Feeds arbitrary bytes to a loading archive. Each step reads a selector byte from the
// archive and then the value it names (string, scalar or count), until the archive runs out
// or refuses its input. Every string read must store and load back unchanged, and every
// count accepted must fit in the bytes left.
#include "platform/Archive.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {

void CheckStringRoundTrip(const std::string& s)
{
    CArchive out;
    out << s;
    CArchive in{std::span<const uint8_t>(out.GetBuffer())};
    std::string back;
    in >> back;
    if (back != s || !in.AtEnd())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CArchive ar{std::span<const uint8_t>(data, size)};
    try {
        while (!ar.AtEnd()) {
            BYTE op = 0;
            ar >> op;
            switch (op % 8) {
            case 0:
            case 1: {
                std::string s;
                ar >> s;
                CheckStringRoundTrip(s);
                break;
            }
            case 2: {
                int32_t v;
                ar >> v;
                break;
            }
            case 3: {
                double v;
                ar >> v;
                break;
            }
            case 4: {
                WORD v;
                ar >> v;
                break;
            }
            case 5: {
                bool v;
                ar >> v;
                break;
            }
            case 6:
            case 7: {
                const size_t minItemBytes = op / 8 % 16;
                const uint64_t count = ar.ReadCount(minItemBytes);
                if (count > ar.BytesLeft() / (minItemBytes == 0 ? 1 : minItemBytes))
                    __builtin_trap();
                break;
            }
            }
        }
    } catch (const CArchiveException&) {
        // A damaged archive is refused; that is the expected end for most inputs.
    }
    return 0;
}
