#include "Runtime/Foundation/Serialize/FieldNameConversion.h"

#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

static char* DuplicateText(const char* text)
{
    size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateLabeled(size, 16, kMemSerialization));
    std::memcpy(copy, text, size);
    return copy;
}

FieldNameConversionTable::~FieldNameConversionTable()
{
    if (!m_CopyStrings)
        return;
    for (auto& entry : m_Table)
        for (const char* name : entry.second)
            FreeLabeled(const_cast<char*>(name), kMemSerialization);
}

void FieldNameConversionTable::Add(const char* className, const char* formerName, const char* currentName)
{
    const char* former = m_CopyStrings ? DuplicateText(formerName) : formerName;
    bool inserted = m_Table[Key(className, currentName)].insert(former).second;
    if (!inserted && m_CopyStrings)
        FreeLabeled(const_cast<char*>(former), kMemSerialization);
}

const FieldNameConversionTable::FormerNames* FieldNameConversionTable::Find(const char* className,
                                                                            const char* currentName) const
{
    auto it = m_Table.find(Key(className, currentName));
    return it != m_Table.end() ? &it->second : nullptr;
}

static FieldNameConversionTable* s_FieldNameConversions = nullptr;

FieldNameConversionTable* GetFieldNameConversionTable()
{
    return s_FieldNameConversions;
}

void RegisterFieldNameConversion(const char* className, const char* formerName, const char* currentName)
{
    if (s_FieldNameConversions != nullptr)
        s_FieldNameConversions->Add(className, formerName, currentName);
}

// Fields renamed since older stored files: (class, former name, current name).
static const char* const kEngineFieldNameConversions[][3] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"ScriptBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
};

void CreateFieldNameConversionTable()
{
    if (s_FieldNameConversions != nullptr)
        return;
    s_FieldNameConversions = KAVRA_NEW(FieldNameConversionTable, kMemSerialization)(false);
    for (const auto& row : kEngineFieldNameConversions)
        RegisterFieldNameConversion(row[0], row[1], row[2]);
}

void DestroyFieldNameConversionTable()
{
    KAVRA_DELETE(s_FieldNameConversions, kMemSerialization);
    s_FieldNameConversions = nullptr;
}

static StaticInitCleanupRegistration s_FieldNameConversionRegistration(CreateFieldNameConversionTable,
                                                                       DestroyFieldNameConversionTable, 0);
