/*
 * Keeps one setter pointer at file scope; the latest installation replaces the one before.
 */
#include "Runtime/Physics/TerrainColliderHook.h"

namespace
{
TerrainDataSetterHook s_TerrainDataSetter = nullptr;
}

void SetTerrainDataSetterHook(TerrainDataSetterHook hook)
{
    s_TerrainDataSetter = hook;
}

TerrainDataSetterHook GetTerrainDataSetterHook()
{
    return s_TerrainDataSetter;
}
