/*
 * Turns a stored class name into a live scripting class and keeps that class's method cache.
 * Loading ends in Rebuild, called from OnAfterLoadThreaded or, if that has not run, from
 * OnAfterLoad; it finds the class by name and swaps the cache, which GetClass and GetScriptType
 * then read. A script made at run time takes its names from the class through InitFromClass and
 * then passes through the same OnAfterLoad.
 */
#include "Runtime/Scripting/ScriptAsset.h"

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Set when the persistent manager activates an object whose loading-thread hook already ran.
constexpr int kAfterLoadThreadedDone = 2;
// Mode of a script asset made at run time.
constexpr int kAfterLoadCreatedAtRunTime = 4;
} // namespace

ScriptAsset::ScriptAsset(MemoryLabel label, ObjectCreateMode mode)
    : TextAsset(label, mode), m_ExecutionOrder(0), m_PropertiesHash(0), m_MethodCache(nullptr),
      m_IsEditorScript(false)
{
}

ScriptAsset::~ScriptAsset()
{
    // The script set keeps the ID; it drops entries whose asset is gone while it is searched.
    ReleaseScriptMethodCache(m_MethodCache);
}

void ScriptAsset::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // Run-time mode 4 gives 4 & 2 = 0 and resolves here; a mode with bit 2 set keeps the cache
    // built by the threaded hook.
    if ((awakeMode & kAfterLoadThreadedDone) == 0)
        Rebuild();
}

void ScriptAsset::OnAfterLoadThreaded()
{
    Rebuild();
}

void ScriptAsset::Init(const EngineString& scriptText, const EngineString& className,
                       const EngineString& nameSpace, const EngineString& assemblyName, bool isEditorScript)
{
    TextAsset::SetScript(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = 0;
    m_IsEditorScript = isEditorScript;
    // Registered once the names are in place. The method cache is untouched here, so GetClass
    // keeps its old answer until Rebuild runs.
    RegisterScript(*this);
}

void ScriptAsset::InitFromClass(ScriptingClassPtr klass)
{
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    // An image named "Game" gives "Game.dll"; a class without an image gives just ".dll".
    EngineString assembly =
        EngineString(image != nullptr ? ScriptingImageGetAssemblyName(image) : "") + ".dll";
    Init(EngineString(), ScriptingClassGetName(klass), ScriptingClassGetNamespace(klass), assembly, false);
}

void ScriptAsset::Rebuild()
{
    // The assembly name does not narrow the search: the core library, then every assembly in order.
    ScriptingClassPtr klass =
        FindScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(), GetScriptClassName().c_str());
    // The old cache is released only after the member points at the new one, so m_MethodCache
    // never names a released cache.
    ScriptMethodCache* previous = m_MethodCache;
    m_MethodCache = CreateRetainedScriptMethodCache(klass, m_IsEditorScript, this);
    ReleaseScriptMethodCache(previous);
}

ScriptingClassPtr ScriptAsset::GetClass() const
{
    return m_MethodCache != nullptr ? m_MethodCache->klass : nullptr;
}

int ScriptAsset::GetScriptType() const
{
    return m_MethodCache != nullptr ? m_MethodCache->scriptType : kScriptTypeNotInitialized;
}

EngineString ScriptAsset::GetFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

template <class TransferFunction> void ScriptAsset::Transfer(TransferFunction& transfer)
{
    // The text and path of the text asset are not stored.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    // These fields hold no object references, so a remapping pass has nothing to visit in them.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kMetaReadOnly);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kMetaReadOnly);
        transfer.Transfer(m_ClassName, "m_ClassName", kMetaReadOnly);
        transfer.Transfer(m_Namespace, "m_Namespace", kMetaReadOnly);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kMetaReadOnly);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kMetaHidden);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptAsset)

ScriptAsset* CreateScriptAssetForClass(ScriptingClassPtr klass)
{
    auto* asset = static_cast<ScriptAsset*>(
        Object::CreateByClassID(ClassID::ScriptAsset, 0, kMemBaseObject, kCreateObjectDefault));
    if (asset == nullptr)
        return nullptr;
    asset->Reset();
    // The names must be set before the after-load step, which looks the class up by them.
    asset->InitFromClass(klass);
    asset->OnAfterLoad(kAfterLoadCreatedAtRunTime);
    return asset;
}
