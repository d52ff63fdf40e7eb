/*
 * Holds the one record of script images and common classes, and looks classes up by name. The
 * broad search covers the core library and then the recorded images, while the engine look-up
 * reads only the first image.
 */
#include "Runtime/Scripting/ScriptingRecord.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptingAPI.h"

ScriptManagerRecord& GetScriptManagerRecord()
{
    static ScriptManagerRecord s_Record;
    return s_Record;
}

void ClearScriptManagerRecord()
{
    ScriptManagerRecord& record = GetScriptManagerRecord();
    record.images.clear();
    // A fresh table drops the old class and method pointers, so readers that test for null skip
    // them again.
    record.commonClasses = CommonScriptingClasses();
}

ScriptingClassPtr FindScriptingClass(const char* /*assemblyName*/, const char* nameSpace, const char* name)
{
    if (ScriptingClassPtr klass = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), nameSpace, name))
        return klass;
    for (ScriptingImagePtr image : GetScriptManagerRecord().images)
        if (image != nullptr)
            if (ScriptingClassPtr klass = ScriptingClassFromName(image, nameSpace, name))
                return klass;
    return nullptr;
}

ScriptingClassPtr GetEngineScriptingClassInNamespace(const char* name, const char* nameSpace, bool optional)
{
    const std::vector<ScriptingImagePtr>& images = GetScriptManagerRecord().images;
    // With no images recorded the class counts as missing, which is logged unless it is optional.
    ScriptingClassPtr klass = images.empty() ? nullptr : ScriptingClassFromName(images[0], nameSpace, name);
    if (klass == nullptr && !optional)
        ErrorFormat("Managed Class %s couldn't be found! This might lead to random crashes later on!", name);
    return klass;
}

ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional)
{
    return GetEngineScriptingClassInNamespace(name, "KavraEngine", optional);
}
