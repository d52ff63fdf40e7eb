// The replay program's own check (kavra-fuzz-replay-check): the replay driver with one target, "check",
// whose entry point misbehaves on purpose by the input's first byte, so that the tests labelled Fuzz see
// the driver report each kind of failure and name the input.
//   'O'  reads one byte past the end of the input's block (a sanitizer finding)
//   'A'  aborts (as a target's own after-input check does)
//   'R'  returns 1 (neither 0 nor -1)
//   anything else, or empty: returns 0

#include <cstdlib>

#include "Tools/Fuzz/ReplayTargets.h"

namespace
{
int CheckTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0])
    {
    case 'O':
    {
        volatile const uint8_t* bytes = data;
        const uint8_t past = bytes[size];
        return past - past;
    }
    case 'A':
        std::abort();
    case 'R':
        return 1;
    default:
        return 0;
    }
}

const fuzz::ReplayTarget kCheckTargets[] = {{"check", nullptr, &CheckTestOneInput}};
} // namespace

std::span<const fuzz::ReplayTarget> fuzz::ReplayTargets()
{
    return kCheckTargets;
}
