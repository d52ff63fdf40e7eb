#include "Managed/KavraEngine/ManagedImages.h"

#include "Managed/KavraEngine/KavraEngineImage.h"

namespace kavraengine
{
namespace
{
// Constant-initialised, so handing over during static initialisation finds it ready in any order.
constexpr size_t kMaxScriptImages = 32;
ScriptImage s_ScriptImages[kMaxScriptImages];
size_t s_ScriptImageCount = 0;
bool s_Registered = false;
} // namespace

bool AddScriptImage(const ScriptImage& image)
{
    if (s_ScriptImageCount == kMaxScriptImages)
        return false;
    s_ScriptImages[s_ScriptImageCount++] = image;
    return true;
}

void RegisterManagedImages()
{
    if (s_Registered)
        return;
    s_Registered = true;
    // Records built by an earlier start in this process: registering now would be refused.
    if (vantor::ClassRecordsBuilt())
        return;
    RegisterKavraEngineImage();
    for (size_t i = 0; i < s_ScriptImageCount; ++i)
        vantor::RegisterImage(s_ScriptImages[i].name, s_ScriptImages[i].classes, s_ScriptImages[i].count);
}
} // namespace kavraengine
