#pragma once

// The terrain collider's terrain-data setter, which the terrain module installs with its collider class:
// (terrain collider, instance ID of the terrain data, 0 for none). Null until then.

class Object;

typedef void (*TerrainDataSetterHook)(Object& terrainCollider, int terrainDataInstanceID);
void SetTerrainDataSetterHook(TerrainDataSetterHook hook);
TerrainDataSetterHook GetTerrainDataSetterHook();
