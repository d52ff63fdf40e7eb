#pragma once

// The callbacks of KavraEngine.Graphics and the settings classes (registered through GraphicsBindings.def).

#include "Runtime/Scripting/ScriptingCallFrame.h"

void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination);
// A null material logs "Graphics.Blit: material is null" and blits nothing.
void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, ScriptingBool setRenderTarget);

// 0 gamma, 1 linear: the colour space the device renders in.
int32_t QualitySettings_get_activeColorSpace();
