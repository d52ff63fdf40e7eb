#pragma once

// What the player's start-up installs of the shader layer. IShaderServices: creating the shader globals
// starts the shader system (global property sheet, default texture records, name, tag and keyword
// registries); loading the error shader looks up the built-in error shader; the end-of-frame step releases
// the shaders queued for release; releasing the globals shuts the shader assets and the shader system down.
// The default diffuse material is the materials' default material; procedural materials come later.
//
// InstallShaderLayerServices also installs the build-time shader look-up by name (fallbacks, dependencies)
// and the device's shader reload after a lost context; UninstallShaderLayerServices removes what it
// installed.

#include "Runtime/Player/PlayerLoop/PlayerServices.h"

IShaderServices& GetShaderLayerServices();

void InstallShaderLayerServices();
void UninstallShaderLayerServices();
