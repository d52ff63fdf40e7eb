/*
 * Registers the player library's classes by calling, in a fixed order, two group helpers and the
 * callbacks of single classes; ResourceManager goes through the RegisterClassCallbacksOf template
 * rather than a member function of its own.
 */
#include "Runtime/Player/RegisterPlayerClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"

void RegisterPlayerClasses()
{
    RegisterTimeAndInputClasses();
    RegisterSettingsClasses();
    BuildSettings::AddClassCallbacks();
    AssetBundle::AddClassCallbacks();
    RegisterClassCallbacksOf<ResourceManager>();
    PreloadData::AddClassCallbacks();
}
