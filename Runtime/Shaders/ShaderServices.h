#pragma once

// What the player's start-up calls of the shader layer (IShaderServices). Creating and releasing the
// shader globals starts and shuts down the shader system (global property sheet, default texture records,
// name, tag and keyword registries). The default diffuse material is the materials' default material. The
// error shader, the shader programs waiting for release and procedural materials come with the shader asset
// and procedural materials; until those exist their operations have nothing to do.

#include "Runtime/Player/PlayerLoop/PlayerServices.h"

IShaderServices& GetShaderLayerServices();
