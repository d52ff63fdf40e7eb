#include "Runtime/Scripting/ScriptingManager.h"

#include <cstring>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"

int GetClassIDFromScriptingClass(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!ScriptingClassIsSubclassOf(klass, common.engineObject))
        return -1;
    for (ScriptingClassPtr current = klass; current != nullptr; current = ScriptingClassGetParent(current))
    {
        const char* name = ScriptingClassGetName(current);
        if (std::strcmp(name, "ScriptableObject") == 0 &&
            std::strcmp(ScriptingClassGetNamespace(current), "KavraEngine") == 0)
            name = "ScriptBehaviour"; // scriptable objects live natively as script behaviours
        const int classID = Object::StringToClassID(name);
        const bool isScriptClass = ScriptingClassIsSubclassOf(current, common.scriptBehaviour) ||
                                   ScriptingClassIsSubclassOf(current, common.scriptableObject);
        if (classID >= 0 && classID < kClassIDCount &&
            Object::IsDerivedFromClassID(classID, ClassID::ScriptBehaviour) == isScriptClass)
            return classID;
    }
    return -1;
}
