#pragma once

// Start-up and shutdown of the shader system. Start-up runs once (the first graphics initialisation or the
// first shader asset); shutdown releases the global property sheet and frees the process-wide registries the shader language fills (property
// names, tags, keywords). Starting again after a shutdown is allowed.

#include <cstdint>

namespace Surfex
{
// Sets the global maximum level of detail to INT32_MAX, creates the global property sheet, the six
// per-dimension default texture records and the 14 built-in texture bindings (handed to the device one
// pointer per slot) and installs the fixed-function texture look-ups (SetTexEnvServices). Only the first
// call after start or shutdown acts.
void InitializeShaderSystem();
void CleanupShaderSystem();
bool IsShaderSystemInitialized();

// The LOD above which sub-shaders are not used.
int32_t GetGlobalMaximumLOD();
void SetGlobalMaximumLOD(int32_t lod);
} // namespace Surfex
