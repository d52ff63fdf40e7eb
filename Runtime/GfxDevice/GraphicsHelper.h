#pragma once

// Hands shader programs to any device: the threaded client takes the property sheet itself (it resolves
// the values into its command stream); a back end gets the programs with their parameter values already
// resolved into one buffer per shader type.

#include "Runtime/GfxDevice/GfxDevice.h"

class IShaderPropertySheet;

namespace GraphicsHelper
{
// fogMode: the fog variant the programs must exist in (negative taken as 0).
void SetShaders(GfxDevice& device, const GfxShaderSet& shaders, const Surfex::PropertySheet* props, int fogMode = 0);
// The device's view of a material's sheet (null without the shader system's services).
const IShaderPropertySheet* GetShaderPropertySheet(const Surfex::PropertySheet* props);
// Clears the main-thread device's current target (flags: kGfxClearColor, Depth, Stencil); nothing
// without a device.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil);
} // namespace GraphicsHelper
