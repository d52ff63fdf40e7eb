#pragma once

// Shader tags: a process-wide registry gives every tag text (keys such as "Queue" and values such as
// "Transparent") a 32-bit ID. Texts compare without regard to letter case; IDs are handed out in order of
// first use from 0, and the spelling first seen is the one kept. The registry is locked.

#include <cstdint>
#include <map>

namespace Surfex
{
using ShaderTagID = int32_t;
// Tag maps of the parse tree and of passes: key ID → value ID.
using ShaderTagMap = std::map<ShaderTagID, ShaderTagID>;

// The ID of a tag text (registered on first use). A null text gives -1.
ShaderTagID GetShaderTagID(const char* name);
// The spelling first registered for an ID, or "<unknown tag>".
const char* GetShaderTagName(ShaderTagID id);
// Forgets every tag (shader-system shutdown); IDs start from 0 again.
void CleanupShaderTags();
// Rises with every cleanup: IDs taken under another generation are stale.
uint32_t GetShaderTagGeneration();

// Inserts every entry of source whose key is not in destination yet (present keys keep their value).
void MergeShaderTags(ShaderTagMap& destination, const ShaderTagMap& source);
} // namespace Surfex
