// What the sample data folder holds. Content that needs classes not in the build yet lands here, each in
// its own place:
//   - a global manager's content (the script manager with its script set, the resource manager's entry,
//     the preload data): FillGlobalManager, keyed by class ID; a manager whose class is registered is
//     written already, with its defaults, until it gets a case there;
//   - shared assets (script assets, further text assets): kSharedAssets; the preload data of path ID 1:
//     AddSharedAssets;
//   - script behaviours on the scene's game objects: AddComponents, keyed by the node's name;
//   - built-in resources: a row of the engine's built-in table is written as soon as its class is
//     registered and MakeBuiltinResource can make it.

#include "Tools/SampleData/SampleContent.h"

#include <algorithm>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tools/EngineSetup/EngineSetup.h"

namespace sampledata
{
namespace
{
// The levels of the build settings: level 0 is stored in "mainData", level 1 in "level0".
const char* const kLevelPaths[] = {"Assets/Scenes/Paddock.scene", "Assets/Scenes/Garage.scene"};

// One game object of a scene with its Transform; parent indexes an earlier node, -1 for a root.
struct SceneNode
{
    const char* name;
    int parent;
    Vector3f localPosition; // [m]
};

const SceneNode kLevel0Scene[] = {
    {"Paddock", -1, Vector3f(0.0f, 0.0f, 0.0f)},     {"Start Line", 0, Vector3f(0.0f, 0.0f, 12.0f)},
    {"Car", 0, Vector3f(-2.5f, 0.4f, 10.0f)},        {"Driver Seat", 2, Vector3f(0.35f, 0.6f, -0.2f)},
    {"Camera Rig", -1, Vector3f(0.0f, 3.0f, -8.0f)},
};

const SceneNode kLevel1Scene[] = {
    {"Garage", -1, Vector3f(0.0f, 0.0f, 0.0f)},
    {"Lift", 0, Vector3f(1.5f, 0.0f, 2.0f)},
    {"Workbench", 0, Vector3f(-3.0f, 0.0f, 4.0f)},
};

struct SharedAsset
{
    int level;
    const char* name;
    const char* text;
};

const SharedAsset kSharedAssets[] = {
    {0, "Credits", "Kavra sample bundle\nTrack: Paddock\n"},
    {1, "Garage Notes", "Lift capacity 2000 kg\n"},
};

// Path ID of the preload data in a level's shared-assets file; the shared assets come after it.
constexpr int32_t kPreloadDataPathID = 1;

void FillGlobalManager(Object& manager)
{
    if (manager.GetClassID() == ClassID::BuildSettings)
    {
        DynamicArray<EngineString> levels;
        for (const char* path : kLevelPaths)
            levels.push_back(EngineString(path));
        auto& settings = static_cast<BuildSettings&>(manager);
        settings.SetLevels(levels);
        settings.SetVersion("4.7.2f1");
    }
}

void AddComponents(GameObject& /*gameObject*/, const char* /*nodeName*/) {}

template <size_t N> void AddScene(SampleFile& file, const SceneNode (&nodes)[N])
{
    std::vector<Transform*> transforms;
    for (const SceneNode& node : nodes)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(node.name, "Transform", nullptr);
        Transform& transform = gameObject->GetTransform();
        if (node.parent >= 0)
            transform.SetParent(transforms[size_t(node.parent)], 0);
        transform.SetLocalPosition(node.localPosition);
        AddComponents(*gameObject, node.name);
        transforms.push_back(&transform);
    }
    // Each game object, then its components, in the scene's order.
    for (Transform* transform : transforms)
    {
        GameObject& gameObject = transform->GetGameObject();
        file.Add(gameObject);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            file.Add(gameObject.GetComponentAtIndex(i));
    }
}

Object* MakeBuiltinResource(const BuiltinResourceRow& row, int classID)
{
    if (classID == ClassID::ScriptAsset)
    {
        auto* script = static_cast<ScriptAsset*>(enginesetup::MakeInstance(classID, row.name));
        script->SetName(row.name);
        script->Init(EngineString(), row.name, "KavraEngine", "KavraEngine.dll", false);
        return script;
    }
    return nullptr;
}
} // namespace

int32_t SampleFile::Add(Object& object, int32_t pathID)
{
    m_LastPathID = pathID != 0 ? pathID : m_LastPathID + 1;
    m_Writer.AddObject(m_LastPathID, object);
    return m_LastPathID;
}

void AddMainData(SampleFile& file)
{
    for (const ClassTableEntry& entry : kEngineClassTable)
    {
        if (entry.isAbstract || !Object::IsClassRegistered(entry.classID) ||
            !Object::IsDerivedFromClassID(entry.classID, ClassID::GlobalGameManager))
            continue;
        Object* manager = enginesetup::MakeInstance(entry.classID, entry.name);
        FillGlobalManager(*manager);
        file.Add(*manager);
    }
    AddScene(file, kLevel0Scene);
}

void AddLevel(SampleFile& file, int level)
{
    if (level == 1)
        AddScene(file, kLevel1Scene);
}

void AddSharedAssets(SampleFile& file, int level)
{
    int32_t pathID = kPreloadDataPathID;
    for (const SharedAsset& asset : kSharedAssets)
    {
        if (asset.level != level)
            continue;
        auto* text = static_cast<TextAsset*>(enginesetup::MakeInstance(ClassID::TextAsset, asset.name));
        text->SetName(asset.name);
        text->SetScript(EngineString(asset.text));
        file.Add(*text, ++pathID);
    }
}

void AddBuiltinResources(SampleFile& file)
{
    size_t count = 0;
    const BuiltinResourceRow* rows = GetBuiltinResourceRows(count);
    // A file's object table is ordered by path ID.
    std::vector<const BuiltinResourceRow*> sorted;
    for (size_t i = 0; i < count; ++i)
        sorted.push_back(&rows[i]);
    std::sort(sorted.begin(), sorted.end(),
              [](const BuiltinResourceRow* a, const BuiltinResourceRow* b) { return a->pathID < b->pathID; });
    for (const BuiltinResourceRow* row : sorted)
    {
        const int classID = Object::StringToClassID(row->className);
        if (classID >= 0 && Object::IsClassRegistered(classID))
            if (Object* resource = MakeBuiltinResource(*row, classID))
                file.Add(*resource, row->pathID);
    }
}
} // namespace sampledata
