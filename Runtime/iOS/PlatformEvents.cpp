#include "Runtime/iOS/PlatformEvents.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/KavraDisplayList.h"

namespace
{
bool s_BannerClicked = false;
bool s_BannerLoaded = false;
bool s_InterstitialLoaded = false;

bool Take(bool& flag)
{
    bool raised = flag;
    flag = false;
    return raised;
}

// Clearing before the call keeps a raise made by the handler itself for the next frame.
void Fire(bool raised, ScriptingMethod CommonScriptingClasses::*method)
{
    if (!raised)
        return;
    ScriptingMethod target = GetCommonScriptingClasses().*method;
    if (target.IsNull())
        return;
    ScriptingInvocation invocation(target);
    invocation.Invoke();
}
} // namespace

void SetBannerClickedFlag()
{
    s_BannerClicked = true;
}

void SetBannerLoadedFlag()
{
    s_BannerLoaded = true;
}

void SetInterstitialLoadedFlag()
{
    s_InterstitialLoaded = true;
}

void DispatchPlatformEvents()
{
    Fire(TakeDisplaysUpdatedFlag(), &CommonScriptingClasses::display_FireDisplaysUpdated);
    Fire(Take(s_BannerClicked), &CommonScriptingClasses::adBannerView_FireBannerWasClicked);
    Fire(Take(s_BannerLoaded), &CommonScriptingClasses::adBannerView_FireBannerWasLoaded);
    Fire(Take(s_InterstitialLoaded), &CommonScriptingClasses::adInterstitialAd_FireInterstitialWasLoaded);
}
