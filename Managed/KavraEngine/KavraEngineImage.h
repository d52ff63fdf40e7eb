#pragma once

// The one registration list of "KavraEngine.dll", the managed engine API. A program registers it once,
// before the script runtime starts (and before it writes the runtime's metadata file).

#include <cstddef>

#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
inline constexpr const char* kKavraEngineImageName = "KavraEngine.dll";
const vantor::DescribeFn* GetKavraEngineClassList(size_t& count);
// Registers the list once per process; later calls do nothing.
void RegisterKavraEngineImage();
} // namespace kavraengine
