#pragma once

// ScriptManager: the project's stored script manager (class 116, context slot 5). It stores the script
// assets and the names of the script assemblies; when it starts it resolves the assemblies, registers the
// managed catcher of unhandled exceptions, looks up the common script classes, maps engine classes to
// managed ones and attaches managed stack traces to log entries. Engine look-ups of managed classes by
// name go through it.

#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingManager.h"

class ScriptManager : public ScriptingManager
{
    DECLARE_OBJECT_CLASS(ScriptManager, ScriptingManager)

    ScriptManager(MemoryLabel label, ObjectCreateMode mode);
    // Removes the log callback and empties the bridge's images and common table when this manager
    // started them.
    ~ScriptManager() override;

    // Start: the assembly images (aligned with the names, null for unknown or empty names), the
    // unhandled-exception catcher, the common table, the class tables, the log callback.
    void OnAfterLoad(int awakeMode) override;

    // Stored form, version 2: "m_Scripts" (a "set" of PPtr<ScriptAsset>), "m_AssemblyNames".
    DECLARE_OBJECT_SERIALIZE()

    // The core library first, then each image in order (null entries skipped); first hit wins.
    ScriptingClassPtr FindClass(const char* nameSpace, const char* name) const;
    // The first image only; a missing class that is not optional is logged.
    ScriptingClassPtr GetEngineClassInNamespace(const char* name, const char* nameSpace, bool optional) const;
    ScriptingClassPtr GetEngineClass(const char* name, bool optional) const;
    // Position of the image in the list; -1 when absent.
    int GetAssemblyIndex(ScriptingImagePtr image) const;
    // No bounds test: callers pass indices from GetAssemblyIndex.
    ScriptingImagePtr GetAssemblyImage(int index) const;

    const std::vector<EngineString>& GetAssemblyNames() const { return m_AssemblyNames; }
    void SetAssemblyNames(const std::vector<EngineString>& names) { m_AssemblyNames = names; }

private:
    std::vector<EngineString> m_AssemblyNames;
    bool m_Started;
};

// The manager in context slot 5 typed as the script manager; null before it exists.
ScriptManager* GetScriptManagerPtr();
