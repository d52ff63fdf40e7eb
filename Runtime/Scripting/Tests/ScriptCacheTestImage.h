#pragma once

// The test image "CacheTestEngine.dll": stand-ins for the engine classes the method cache checks against
// (namespace "KavraEngine") and script classes whose methods exercise every slot and message rule
// (namespace "Game"). The fixture points the script manager record at it.

#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace cachetest
{
// Registers the image (before the runtime starts).
void RegisterCacheTestImage();
// The image's class of that namespace and name.
ScriptingClassPtr CacheTestClass(const char* nameSpace, const char* name);
// Enters Collider and BoxCollider into the class registry (before it is built): engine classes the
// message rule and the class-ID walk compare against, registered by other subsystems.
void RegisterEngineClassStandIns();
// Fills the record's images and the common classes the cache and the class-ID walk read.
void PointRecordAtCacheTestImage();
} // namespace cachetest
