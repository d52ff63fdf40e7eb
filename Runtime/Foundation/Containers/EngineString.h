#pragma once

// Engine strings: std::basic_string whose blocks carry a memory label.

#include <string>

#include "Runtime/Foundation/Memory/MemoryManager.h"

template <MemoryLabel Label>
using LabeledString = std::basic_string<char, std::char_traits<char>, StlAllocator<char, Label>>;

// The engine's general string (label String).
using EngineString = LabeledString<kMemString>;
// Strings built by static constructors: label StaticString stays on the fallback heap, so a string made
// before the manager was active is freed by the allocator that made it.
using StaticLabelString = LabeledString<kMemStaticString>;
// Short-lived scratch text of the calling thread (label TempAlloc); free it on the thread that made it.
using TempString = LabeledString<kMemTempAlloc>;
