#pragma once

// The player's texture steps: the temporary render-texture pool's life and aging, and the mesh steps that
// the mesh renderers fill once they exist (skinning does nothing yet). The engine interface installs it
// before the engine starts.

class ITextureServices;

ITextureServices& GetCameraTextureServices();
