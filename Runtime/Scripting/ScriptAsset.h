#pragma once

// ScriptAsset: the stored object naming one managed script class (class name, namespace, assembly) with
// its execution order and properties hash. It resolves its class when loaded and holds that class's
// method cache, from which behaviours take their class and methods.

#include "Runtime/Scripting/ScriptMethodCache.h"
#include "Runtime/Scripting/TextAsset.h"

class ScriptAsset : public TextAsset
{
    DECLARE_OBJECT_CLASS(ScriptAsset, TextAsset)

    ScriptAsset(MemoryLabel label, ObjectCreateMode mode);
    ~ScriptAsset() override;

    // Resolves on the main thread unless mode bit 2 says the loading thread already did.
    void OnAfterLoad(int awakeMode) override;
    void OnAfterLoadThreaded() override;
    bool IgnoreInGarbageCollectionTraversal() const override { return true; }
    const EngineString& GetScriptClassName() const override { return m_ClassName; }

    // Sets the text, the names, a zero properties hash and the editor flag; enters the script set.
    void Init(const EngineString& scriptText, const EngineString& className, const EngineString& nameSpace,
              const EngineString& assemblyName, bool isEditorScript);
    // Init from a class: empty text, its name and namespace, its image name + ".dll", not an editor script.
    void InitFromClass(ScriptingClassPtr klass);
    // Looks the class up again and holds its cache in place of the old one.
    void Rebuild();

    // Null while no cache is held.
    ScriptingClassPtr GetClass() const;
    // -1 while no cache is held.
    int GetScriptType() const;
    ScriptMethodCache* GetMethodCache() const { return m_MethodCache; }
    // "Namespace.Class", or the class name alone without a namespace.
    EngineString GetFullClassName() const;

    int GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int order) { m_ExecutionOrder = order; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(uint32_t hash) { m_PropertiesHash = hash; }
    const EngineString& GetNamespace() const { return m_Namespace; }
    const EngineString& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // Stored form after the name: "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace",
    // "m_AssemblyName" (strings padded to 4) and "m_IsEditorScript" (one byte, unpadded); version 4.
    DECLARE_OBJECT_SERIALIZE()

private:
    int32_t m_ExecutionOrder;
    uint32_t m_PropertiesHash;
    ScriptMethodCache* m_MethodCache;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyName;
    bool m_IsEditorScript;
};

// A new script asset for a class that has none (run-time instance ID), resolved at once.
ScriptAsset* CreateScriptAssetForClass(ScriptingClassPtr klass);
