#include "Runtime/Shaders/ScriptMapper.h"

#include <cstring>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"

namespace
{
struct SupersededName
{
    const char* oldName;
    const char* currentName;
};

const SupersededName kSupersededNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};
static_assert(sizeof(kSupersededNames) / sizeof(kSupersededNames[0]) == 37);

constexpr int kHideAndDontSave = 13;
} // namespace

int StdStringCompare(const EngineString& a, const EngineString& b)
{
    const size_t shorter = a.size() < b.size() ? a.size() : b.size();
    const int bytes = shorter == 0 ? 0 : std::memcmp(a.data(), b.data(), shorter);
    if (bytes != 0)
        return bytes;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

const char* FindSupersededShaderName(const char* oldName)
{
    if (oldName == nullptr)
        return nullptr;
    for (const SupersededName& entry : kSupersededNames)
        if (std::strcmp(entry.oldName, oldName) == 0)
            return entry.currentName;
    return nullptr;
}

template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
        objectToName.clear();
    transfer.Transfer(objectToName, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading())
        RebuildReverseMap();
}

void NameToObjectMap::RebuildReverseMap()
{
    nameToObject.clear();
    for (const auto& entry : objectToName)
        nameToObject.emplace(entry.second, entry.first);
}

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreateMode mode) : GlobalGameManager(label, mode)
{
}

ScriptMapper::~ScriptMapper() = default;

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

void ScriptMapper::AddShader(int shaderInstanceID, const char* name)
{
    if (m_Shaders.objectToName.emplace(PPtr<Shader>::FromInstanceID(shaderInstanceID), EngineString(name)).second)
        m_Shaders.RebuildReverseMap();
}

int ScriptMapper::FindShaderInstanceIDExact(const EngineString& name) const
{
    int found = 0;
    const auto range = m_Shaders.nameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        const int instanceID = it->second.GetInstanceID();
        // Resolved as an object of the shader class; a reference that resolves to nothing is skipped.
        Object* object = instanceID != 0 ? DereferenceInstanceID(instanceID) : nullptr;
        if (object == nullptr || !object->IsDerivedFrom(ClassID::Shader))
            continue;
        if (found == 0 || object->GetHideFlags() != kHideAndDontSave)
            found = instanceID;
    }
    return found;
}

int ScriptMapper::FindShaderInstanceID(const char* name) const
{
    if (name == nullptr)
        return 0;
    if (const int found = FindShaderInstanceIDExact(EngineString(name)))
        return found;
    if (const char* current = FindSupersededShaderName(name))
        return FindShaderInstanceIDExact(EngineString(current));
    return 0;
}

ScriptMapper* GetScriptMapperPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    if (manager == nullptr || !manager->IsDerivedFrom(ClassID::ScriptMapper))
        return nullptr;
    return static_cast<ScriptMapper*>(manager);
}
