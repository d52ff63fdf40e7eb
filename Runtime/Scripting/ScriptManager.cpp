/*
 * Starts the script side of the project and stores its script list and assembly names. OnAfterLoad
 * turns the names into images in the shared ScriptManagerRecord, which the index look-ups here
 * read back, and then builds the class tables. The destructor undoes this only for a manager that
 * got through its start.
 */
#include "Runtime/Scripting/ScriptManager.h"

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"

ScriptManager::ScriptManager(MemoryLabel label, ObjectCreateMode mode)
    : ScriptingManager(label, mode), m_Started(false)
{
}

ScriptManager::~ScriptManager()
{
    if (!m_Started)
        return;
    // Detached before the record is emptied, so no later log entry reaches the callback.
    SetLogPreprocessCallback(nullptr);
    ClearScriptManagerRecord();
}

void ScriptManager::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);

    ScriptManagerRecord& record = GetScriptManagerRecord();
    // Every slot starts as null and keeps its name's index: with an empty second name, the third
    // assembly still lands in images[2]. Images from an earlier load are dropped.
    record.images.assign(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            record.images[i] = ScriptingFindAssemblyImage(m_AssemblyNames[i].c_str());

    ScriptingInvocation catcher("KavraEngine.dll", "KavraEngine", "UnhandledExceptionHandler",
                                "RegisterUECatcher");
    catcher.Invoke();

    LookUpCommonClasses(record.commonClasses);
    RebuildClassIDToScriptingClass();
    SetLogPreprocessCallback(&ScriptingLogStackTraceCallback);
    // Set last, as it tells the destructor that there is a callback and a record to undo.
    m_Started = true;
}

// One body serves every pass. A pass that doesn't read fills the local array from the ID set
// first; a reading pass starts with it empty and stores the result back.
template <class TransferFunction> void ScriptManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    // The set travels as an array of references; reading keeps each ID once.
    std::vector<PPtr<ScriptAsset>> scripts;
    if constexpr (!TransferFunction::IsReading())
        for (int id : GetScriptIDs())
            scripts.push_back(PPtr<ScriptAsset>::FromInstanceID(id));
    transfer.TransferWithTypeString(scripts, "m_Scripts", "set", kMetaNone);
    bool storeBack = TransferFunction::IsReading();
    // A remapping pass visits the references and changes the set only when it writes back;
    // otherwise the remapped array is discarded.
    if constexpr (TransferFunction::IsRemappingReferences())
        storeBack = transfer.IsWriteBack();
    if (storeBack)
    {
        std::vector<int> ids;
        ids.reserve(scripts.size());
        for (const PPtr<ScriptAsset>& script : scripts)
            ids.push_back(script.GetInstanceID());
        SetScriptIDs(ids);
    }

    // The names hold no object references, so remapping has nothing to do with them.
    if constexpr (!TransferFunction::IsRemappingReferences())
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptManager)

ScriptingClassPtr ScriptManager::FindClass(const char* nameSpace, const char* name) const
{
    return FindScriptingClass("", nameSpace, name);
}

ScriptingClassPtr ScriptManager::GetEngineClassInNamespace(const char* name, const char* nameSpace,
                                                           bool optional) const
{
    return GetEngineScriptingClassInNamespace(name, nameSpace, optional);
}

ScriptingClassPtr ScriptManager::GetEngineClass(const char* name, bool optional) const
{
    return GetEngineScriptingClass(name, optional);
}

// Compares image pointers, so a null image finds the first unresolved slot if there is one.
int ScriptManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    const std::vector<ScriptingImagePtr>& images = GetScriptManagerRecord().images;
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i] == image)
            return int(i);
    return -1;
}

// The result is null where the name at that index was empty or unknown.
ScriptingImagePtr ScriptManager::GetAssemblyImage(int index) const
{
    return GetScriptManagerRecord().images[size_t(index)];
}

ScriptManager* GetScriptManagerPtr()
{
    // The class ID is checked before the static_cast, so another kind of manager in the slot gives
    // null.
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptManager);
    return manager != nullptr && manager->GetClassID() == ClassID::ScriptManager
               ? static_cast<ScriptManager*>(manager)
               : nullptr;
}
