/*
 * Prepares a loaded track for racing in two separate steps. Start walks the root's children once
 * and lets marker texts in their names decide on shadows, colliders, layers and props, keeping the
 * road and start references in fields for other code. LoadLightmaps is static and needs no started
 * track: it splits a name, reads a count from a configuration asset, builds the full array of
 * lightmap entries and only then hands it to the engine's global settings.
 */
#include "Game/Race/Track/TrackSetup.h"

#include <string>

#include "Game/App/Json/JsonNode.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Race/Knockables.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/TextAsset.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

vantor::Ref<TrackSetup> TrackSetup::instance;

namespace
{
// Matches the marker anywhere in the name, so one name can hold several markers and the order of
// the tests in Start decides which rule applies.
bool NameHolds(ManagedString* name, const char* marker)
{
    return vantor::StringContains(name, vantor::StringNew(marker));
}

ke::PhysicMaterial* LoadPhysicMaterial(const char* path)
{
    return vantor::Cast<ke::PhysicMaterial>(
        ke::Resources::Load(vantor::StringNew(path), ke::TypeOf<ke::PhysicMaterial>()));
}

void NoShadows(ke::Renderer* renderer)
{
    // Going through a Ref turns a null renderer into a NullReferenceException, which is how a
    // grandchild without a renderer ends the walk.
    Ref<ke::Renderer> r = renderer;
    r->set_receiveShadows(false);
    r->set_castShadows(false);
}

// The children of a wall, barrier or rough wall: a mesh collider added, the first one given the barrier
// material, the child and its subtree on the barrier layer.
void MakeBarrier(ke::Transform* child, bool smooth)
{
    Ref<ke::GameObject> object = Ref<ke::Transform>(child)->GetGameObject();
    object->AddComponent<ke::MeshCollider>();
    // Fetches the first mesh collider instead of using the one just added: on an object that
    // already had one, the older collider gets the material and the new one keeps its defaults.
    Ref<ke::MeshCollider> first =
        vantor::Cast<ke::MeshCollider>(object->GetComponent(ke::TypeOf<ke::MeshCollider>()));
    first->set_material(LoadPhysicMaterial(texts::kBarrierPhysicMaterial));
    if (smooth)
        first->set_smoothSphereCollisions(true);
    // The same text serves as name marker and as layer name, so changing it affects both.
    LayerUtil::SetLayerRecursively(child, vantor::StringNew(texts::kTrackBarrierMarker));
}

// The text of `units[begin, end)` as a new string.
ManagedString* Slice(const ManagedString* text, int32_t begin, int32_t end)
{
    // The end is exclusive, so equal bounds give an empty string.
    return vantor::StringNewUtf16(text->Chars() + begin, end - begin);
}

// The last ordinal occurrence of `value` in `text`, or -1.
int32_t LastIndexOf(const ManagedString* text, const ManagedString* value)
{
    // Searches backwards from the last place where the value still fits. For "aXXb" and "XX" it
    // starts at 4 - 2 = 2, finds no match there and returns 1. A value longer than the text makes
    // the start negative, and the loop never runs.
    const int32_t n = text->length;
    const int32_t m = value->length;
    for (int32_t i = n - m; i >= 0; --i)
        if (std::char_traits<char16_t>::compare(text->Chars() + i, value->Chars(), static_cast<size_t>(m)) ==
            0)
            return i;
    return -1;
}
} // namespace

// Each child passes the numbered steps in order, and a step that ends in continue keeps it from
// the later ones. Shadows and start markers come first and so apply to every child reached,
// whatever it turns into afterwards.
void TrackSetup::Start()
{
    instance = this;
    Ref<ke::Transform> own = GetTransform();
    // Read once, which holds because the walk adds components but no children to the root.
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = own->GetChild(i);
        Ref<ke::GameObject> object = child->GetGameObject();
        Ref<ManagedString> name = object->get_name();
        // 1. Shadows off on the child and on its children.
        Ref<ke::Renderer> renderer = vantor::Cast<ke::Renderer>(object->get_renderer());
        // A child may lack a renderer, for instance when it only groups others; its own children
        // get no such test.
        if (renderer)
            NoShadows(renderer.Get());
        const int32_t grandchildren = child->get_childCount();
        // Goes one level down only; deeper objects keep their shadow settings.
        for (int32_t j = 0; j < grandchildren; ++j)
        {
            Ref<ke::Transform> grandchild = child->GetChild(j);
            NoShadows(
                vantor::Cast<ke::Renderer>(Ref<ke::GameObject>(grandchild->GetGameObject())->get_renderer()));
        }
        // 2. The start markers.
        if (NameHolds(name.Get(), texts::kTrackStartMarker))
            startPoint = child;
        if (NameHolds(name.Get(), texts::kTrackAltStartMarker))
            alternativeStart = child;
        // The collider marker does nothing alone; it counts only together with the road, barrier
        // or box marker.
        const bool collider = NameHolds(name.Get(), texts::kTrackColliderMarker);
        const bool road = NameHolds(name.Get(), texts::kTrackRoadMarker);
        // 3. The road.
        if (collider && road)
        {
            Ref<ke::MeshCollider> mesh =
                vantor::Cast<ke::MeshCollider>(object->GetComponent(ke::TypeOf<ke::MeshCollider>()));
            // A collider already on the road is reused here, unlike on barriers, where another is
            // always added.
            if (!mesh)
                mesh = object->AddComponent<ke::MeshCollider>();
            mesh->set_material(LoadPhysicMaterial(texts::kRoadPhysicMaterial));
            mesh->set_smoothSphereCollisions(true);
            // Read after the step above, so that there is a collider to find; with several road
            // children the last one is kept.
            roadCollider = object->get_collider();
            if (renderer)
            {
                // Undoes half of step 1: the road receives shadows again but still casts none.
                renderer->set_receiveShadows(true);
                Ref<vantor::ArrayOf<Ref<ke::Material>>> materials =
                    ke::CastArray<ke::Material>(renderer->get_materials());
                for (int32_t m = 0; m < materials->Count(); ++m)
                {
                    Ref<ke::Material> material = (*materials)[m];
                    Ref<ManagedString> materialName = material->get_name();
                    for (const char* marker : texts::kRoadMaterialMarkers)
                        if (NameHolds(materialName.Get(), marker))
                        {
                            // The break leaves only the marker loop, so later materials are still
                            // tested and the last match wins.
                            roadMaterial = material;
                            break;
                        }
                }
            }
            // A road ends here, so a wall or prop marker in the same name has no effect.
            continue;
        }
        // 4. Roads and shadow catchers receive shadows again.
        if ((road || NameHolds(name.Get(), texts::kTrackShadowMarker)) && renderer)
            renderer->set_receiveShadows(true);
        // 5, 6. Walls and barriers.
        if (NameHolds(name.Get(), texts::kTrackWallMarker) ||
            (collider && NameHolds(name.Get(), texts::kTrackBarrierMarker)))
        {
            // The wall marker is enough alone, while the barrier marker needs the collider marker
            // beside it.
            MakeBarrier(child.Get(), true);
            continue;
        }
        // 7. Boxes.
        if (collider && NameHolds(name.Get(), texts::kTrackBoxMarker))
        {
            // Follows the same pattern as MakeBarrier with a box: one is added, then the first on
            // the object gets the material.
            object->AddComponent<ke::BoxCollider>();
            Ref<ke::BoxCollider> first =
                vantor::Cast<ke::BoxCollider>(object->GetComponent(ke::TypeOf<ke::BoxCollider>()));
            first->set_material(LoadPhysicMaterial(texts::kBarrierPhysicMaterial));
            LayerUtil::SetLayerRecursively(child.Get(), vantor::StringNew(texts::kTrackBarrierMarker));
            continue;
        }
        // 8. Rough walls: no smooth sphere collisions.
        if (NameHolds(name.Get(), texts::kTrackRoughWallMarker))
        {
            MakeBarrier(child.Get(), false);
            continue;
        }
        // 9. Props.
        if (NameHolds(name.Get(), texts::kTrackPropMarker))
        {
            // A prop with children is treated as a group: with three children, each of the three
            // becomes knockable and the parent does not. A prop without children is made knockable
            // itself.
            if (grandchildren > 0)
                for (int32_t j = 0; j < grandchildren; ++j)
                    Ref<ke::GameObject>(Ref<ke::Transform>(child->GetChild(j))->GetGameObject())
                        ->AddComponent<KnockableCone>();
            else
                object->AddComponent<KnockableCone>();
        }
    }
}

int32_t TrackSetup::LightmapCount(ManagedString* configuration)
{
    Ref<JsonNode> root = JsonNode::Parse(configuration);
    Ref<JsonNode> countNode = root->Get(vantor::StringNew(texts::kLightmapCountKey));
    // Can be negative, which LoadLightmaps has to rule out before it sizes an array.
    return countNode->GetAsInt();
}

void TrackSetup::LoadLightmaps(ManagedString* prefabName)
{
    Ref<ManagedString> text = prefabName;
    Ref<ManagedString> separator = vantor::StringNew(texts::kLightmapSeparator);
    // The arrow operator is used instead of Get() because it raises on a null name, where Get()
    // would pass the null on into the search.
    const int32_t at = LastIndexOf(text.operator->(), separator.Get());
    if (at < 0)
        vantor::RaiseArgumentOutOfRangeException("startIndex cannot be negative.");
    // The last separator splits the name, so the first part may contain separators itself. If the
    // separator were "_", "Old_Bay_Night" would split at 7 into "Old_Bay" and, from 8 on, "Night".
    Ref<ManagedString> configName = Slice(text.Get(), 0, at);
    Ref<ManagedString> variant = Slice(text.Get(), at + separator->length, text->length);
    Ref<ke::TextAsset> config = vantor::Cast<ke::TextAsset>(
        ke::Resources::Load(JoinTexts({configName.Get(), vantor::StringNew(texts::kLightmapConfigSuffix)}),
                            ke::TypeOf<ke::TextAsset>()));
    // Lightmaps installed earlier stay in place in this case.
    if (!config)
        return;
    const int32_t n = LightmapCount(config->get_text());
    // Zero passes this test and installs an empty array, which removes the lightmaps of an earlier
    // track.
    if (n < 0)
        vantor::RaiseByClass(vantor::ClassOf<vantor::OverflowException>(),
                             "Arithmetic operation resulted in an overflow.");
    using EntryArray = vantor::ArrayOf<Ref<ke::LightmapData>>;
    Ref<EntryArray> entries = EntryArray::New(n);
    // Texture paths are built from the variant alone; the configuration name plays no part in
    // them.
    Ref<ManagedString> prefix = JoinTexts(
        {vantor::StringNew(texts::kLightmapPrefix), variant.Get(), vantor::StringNew(texts::kLightmapInfix)});
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<ke::LightmapData> entry = vantor::New<ke::LightmapData>();
        // Indices are written without leading zeros, so a count of 12 asks for the endings "0" to
        // "11".
        const std::string digits = std::to_string(i);
        Ref<ke::Texture2D> texture = vantor::Cast<ke::Texture2D>(ke::Resources::Load(
            JoinTexts({prefix.Get(), vantor::StringNew(digits.c_str())}), ke::TypeOf<ke::Texture2D>()));
        // A missing texture leaves an empty entry instead of being skipped, because renderers
        // refer to lightmaps by index and later entries must not shift.
        entry->m_Lightmap = texture.Get();
        (*entries)[i] = entry;
    }
    // The global settings are touched only after all entries are built, so an exception on the way
    // leaves the previous ones whole.
    ke::LightmapSettings::set_lightmapsMode(static_cast<ke::LightmapsMode>(0));
    ke::LightmapSettings::set_lightmaps(entries.Get());
}

namespace
{
void TrackSetup_ctor(TrackSetup* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TrackSetup>(self).Get());
}
void TrackSetup_Start(TrackSetup* self, const Method*)
{
    Ref<TrackSetup>(self)->Start();
}
// The method is static, so the instance passed in is ignored and may be null.
void TrackSetup_LoadLightmaps(TrackSetup*, ManagedString* prefabName, const Method*)
{
    TrackSetup::LoadLightmaps(prefabName);
}
} // namespace

// LightmapCount is not registered, so it can be reached from native code but not looked up by name
// on the class.
VANTOR_CLASS_BEGIN(TrackSetup, "", "TrackSetup", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(roadCollider, vantor::kFieldPublic)
VANTOR_FIELD(roadMaterial, vantor::kFieldPublic)
VANTOR_FIELD(startPoint, vantor::kFieldPublic)
VANTOR_FIELD(alternativeStart, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackSetup_ctor)
VANTOR_METHOD("Start", &TrackSetup_Start)
VANTOR_METHOD("LoadLightmaps", &TrackSetup_LoadLightmaps)
VANTOR_CLASS_END()
} // namespace game
