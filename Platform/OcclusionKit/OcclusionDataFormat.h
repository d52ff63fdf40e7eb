#pragma once

// The stored layout of occlusion data (OcclusionKit.h describes it): what the loader checks and the
// writer produces. Little-endian throughout.

#include <cstddef>
#include <cstdint>

namespace occlusion::format
{
constexpr char kMagic[4] = {'K', 'O', 'C', 'L'};
constexpr uint32_t kVersion = 2;
// Blocks of this version are recognised and reported as deprecated; their body is not read.
constexpr uint32_t kDeprecatedVersion = 1;

// Header flags.
constexpr uint32_t kFlagBaked = 1u; // the visibility sets came from the baker
constexpr uint32_t kKnownFlags = kFlagBaked;

// Header field offsets (bytes).
constexpr size_t kMagicOffset = 0;
constexpr size_t kVersionOffset = 4;
constexpr size_t kFlagsOffset = 8;
constexpr size_t kCellsOffset = 12;     // 3 x u32
constexpr size_t kVolumeMinOffset = 24; // 3 x f32
constexpr size_t kVolumeMaxOffset = 36; // 3 x f32
constexpr size_t kObjectCountOffset = 48;
constexpr size_t kGateCountOffset = 52;
constexpr size_t kEntryCountOffset = 56;
constexpr size_t kReservedOffset = 60;
constexpr size_t kHeaderSize = 64;

// Object and gate records: box min (3 x f32), box max (3 x f32), user index (i32).
constexpr size_t kRecordSize = 28;
constexpr size_t kRecordUserIndexOffset = 24;
} // namespace occlusion::format
