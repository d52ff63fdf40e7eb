#pragma once
// What the player and quality settings need of the graphics device, the texture system, the LOD
// settings and the screen manager, which live in later subsystems. They install an implementation;
// without one the settings still load and check themselves and every apply step does nothing.
#include "Runtime/Foundation/Math/Vector2f.h"

struct ScreenMode
{
    // -1 in the requested mode: no request pending for that value.
    int width = -1;
    int height = -1;
    int fullScreen = -1;
    int refreshRate = -1;
};

class ISettingsServices
{
public:
    virtual ~ISettingsServices() = default;

    virtual bool HasGraphicsDevice() = 0;
    virtual bool SupportsLinearRendering() = 0;
    // textureInstanceID 0: the system cursor.
    virtual void SetCursor(int textureInstanceID, const Vector2f& hotspot) = 0;

    virtual void SetTextureAnisotropicMode(int mode) = 0;
    virtual int GetMasterTextureLimit() = 0;
    virtual void SetMasterTextureLimit(int limit, bool reloadTextures) = 0;

    // The LOD group manager is a global object that may not exist yet.
    virtual bool HasLODGroupManager() = 0;
    virtual void SetLODBias(float bias) = 0;
    virtual void SetMaximumLODLevel(int level) = 0;

    virtual ScreenMode GetRequestedScreenMode() = 0;
    virtual ScreenMode GetCurrentScreenMode() = 0;
    virtual void RequestSetResolution(int width, int height, bool fullScreen, int refreshRate) = 0;
};

// Null uninstalls. Not owned.
void SetSettingsServices(ISettingsServices* services);
ISettingsServices* GetSettingsServices();
