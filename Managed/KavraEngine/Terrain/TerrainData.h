#pragma once

// KavraEngine.TerrainData: a terrain's heights and layers; its members come with the terrain API.

#include "Managed/KavraEngine/Objects/Object.h"

namespace kavraengine
{
struct TerrainData : Object
{
    VANTOR_DECLARE_CLASS(TerrainData);
};
} // namespace kavraengine
