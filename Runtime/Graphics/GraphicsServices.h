#pragma once

// The services the texture system fills in lower layers: the device's asset reload (textures unloaded
// and uploaded again), the device's image conversions and software decoders, the screenshot capture's texture access and PNG writer, and the preload manager's pending-upload
// step. The player's start-up installs them; shutdown removes them.

void InstallGraphicsServices();
void UninstallGraphicsServices();

// What the device's shader reload (after a lost context) runs: the shader layer installs its reload of every
// shader asset. None: the shaders are left as they are.
using ShaderReloadFunction = void (*)();
void SetShaderReloadFunction(ShaderReloadFunction function);
ShaderReloadFunction GetShaderReloadFunction();
