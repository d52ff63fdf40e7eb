#pragma once

// ScriptMapper (class 94): the project's global manager (manager-context slot 4) whose stored map lists
// every shader that may be looked up by name at run time. The stored part maps shader references (by
// instance ID) to names; the reverse multimap (name -> references, names in byte order, equal names in
// the forward map's order) is rebuilt after every read. Nothing adds entries at run time: the map comes
// from the project's stored data. Main thread only.

#include <cstdint>
#include <map>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Shaders/Shader.h"

// Negative, 0 or positive: byte comparison (unsigned) over the shorter length, then the shorter first.
int StdStringCompare(const EngineString& a, const EngineString& b);

struct StdStringLess
{
    bool operator()(const EngineString& a, const EngineString& b) const { return StdStringCompare(a, b) < 0; }
};

// The stored shader map: "m_ObjectToName" (a map of "PPtr<Shader>" to "string") and its reverse.
struct NameToObjectMap
{
    using ObjectToName = std::map<PPtr<Shader>, EngineString>;
    using NameToObject = std::multimap<EngineString, PPtr<Shader>, StdStringLess>;

    static const char* GetTypeString() { return "NameToObjectMap"; }
    static constexpr bool kMightContainReference = true;
    static constexpr size_t kMinStoredSize = 4;

    // Reading replaces the forward map (a repeated reference keeps its first entry) and rebuilds the
    // reverse one; the reference pass visits every key.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void RebuildReverseMap();

    ObjectToName objectToName;
    NameToObject nameToObject;
};

// The current name of a superseded built-in shader name (exact comparison; several old names begin with
// a space), or null.
const char* FindSupersededShaderName(const char* oldName);

class ScriptMapper : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)

    ScriptMapper(MemoryLabel label, ObjectCreateMode mode);
    ~ScriptMapper() override;

    bool IgnoreInGarbageCollectionTraversal() const override { return true; }

    // After the manager's (nothing): "m_Shaders".
    DECLARE_OBJECT_SERIALIZE()

    // The instance ID of the shader registered under the name, else of the one registered under the
    // current name of a superseded built-in name, else 0. Among several shaders of one name (in map order,
    // references that resolve to nothing skipped) the last whose hide flags are not 13 wins; the first
    // found when every later one has hide flags 13.
    int FindShaderInstanceID(const char* name) const;

    // Code and tests: adds an entry (the first entry of a reference stays) and updates the reverse map.
    void AddShader(int shaderInstanceID, const char* name);
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

private:
    int FindShaderInstanceIDExact(const EngineString& name) const;

    NameToObjectMap m_Shaders;
};

// The project's ScriptMapper (manager-context slot 4), or null.
ScriptMapper* GetScriptMapperPtr();
