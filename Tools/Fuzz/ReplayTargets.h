#pragma once
// The fuzz targets built into the replay program (kavra-fuzz-replay): each target's source with its
// libFuzzer entry points renamed, listed in a table the build writes from the fuzz target list.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz
{
struct ReplayTarget
{
    const char* name; // the target's name, also its seed and regression folder's
    int (*initialize)(int* argc, char*** argv); // null when the target has no set-up of its own
    int (*testOneInput)(const uint8_t* data, size_t size);
};

std::span<const ReplayTarget> ReplayTargets();
} // namespace fuzz
