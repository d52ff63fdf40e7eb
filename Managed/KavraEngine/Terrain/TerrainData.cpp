/*
 * Registers TerrainData with the managed runtime as a public, sealed class derived from Object.
 */
#include "Managed/KavraEngine/Terrain/TerrainData.h"

namespace kavraengine
{
VANTOR_CLASS_BEGIN(TerrainData, "KavraEngine", "TerrainData", Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
