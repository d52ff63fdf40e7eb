#pragma once
// The script classes of the script-field test image ("Assembly-Fields.dll") that the script_fields fuzz
// target reads field data into, and the start of a managed runtime on that image for the target and for
// the seed writer. An input's first byte picks the class by its index in this list.

#include <cstddef>

namespace fuzz
{
inline constexpr const char* kScriptFieldClasses[] = {
    "EveryField",     "RuleCases",    "PrivateScript",   "DerivedScript", "TreeScript",
    "CallbackScript", "BrokenScript", "ReferenceScript", "PlainScript",
};
inline constexpr size_t kScriptFieldClassCount = sizeof(kScriptFieldClasses) / sizeof(kScriptFieldClasses[0]);

// Registers the test image, starts the managed runtime on it and points the script record at it. Once
// per process, after StartEngine; false (with the reason on standard error) when the runtime did not
// start.
bool StartScriptFieldRuntime();
} // namespace fuzz
