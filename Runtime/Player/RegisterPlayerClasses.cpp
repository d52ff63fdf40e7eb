#include "Runtime/Player/RegisterPlayerClasses.h"

#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/Loading/PreloadData.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"

void RegisterPlayerClasses()
{
    RegisterTimeAndInputClasses();
    RegisterSettingsClasses();
    BuildSettings::AddClassCallbacks();
    AssetBundle::AddClassCallbacks();
    PreloadData::AddClassCallbacks();
}
