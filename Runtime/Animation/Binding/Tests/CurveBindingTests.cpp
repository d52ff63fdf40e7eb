/*
 * Checks the legacy curve binding from key to written value: hashing and de-duplicating keys,
 * resolving attributes and paths, then writing floats through the bound targets. The attribute
 * tests call BindCurveAttribute directly on one component, while the later ones go through Bind,
 * which fills a CurveKeySet and hands it to BindCurveKeys under a small hierarchy. Expected
 * results are mostly tables of cases walked by a loop. The type-tree cache is shared by the calls
 * within a test and comes from the fixture's SetUp, so the base SetUp has to run before anything
 * is created or bound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/Tests/AnimationBindingTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace bindingtest
{
// Curve keys ------------------------------------------------------------------------------------------------

TEST(CurveKeyHash, ElfHashOfPathAndAttribute)
{
    struct Case
    {
        const char* path;
        const char* attribute;
        uint32_t hash; // worked out apart from the engine
    };
    // The two-slot rows follow from the formula: the empty path hashes to 0, so "\x04" gives 0 ^ 4
    // ^ 4 = 0 and "\x05" gives 0 ^ 4 ^ 5 = 1, and both are raised to 2. In the same way "a" is
    // 0x61 ^ 4 = 0x65.
    const Case cases[] = {
        {"", "", 4u},
        {"a", "", 0x65u},
        {"", "\x04", 2u}, // 0 would mark an empty slot
        {"", "\x05", 2u}, // 1 would mark a deleted slot
        {"Body/Wheel", "m_LocalRotation", 0x09b8c086u},
        {"\xe9t\xe9", "m_Enabled", 0x03b72e59u}, // signed chars
        {"", "m_LocalPosition.x", 0x09be768cu},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CurveKey::ComputeHash(c.path, c.attribute), c.hash) << c.path << " " << c.attribute;
        // The constructor must cache the same value as the static function. The class ID given
        // here has no influence, since it is not part of the hash.
        CurveKey key(c.path, 4, c.attribute);
        EXPECT_EQ(key.hash, c.hash);
    }
}

TEST(CurveKeySetTest, InsertGivesIndicesInInsertionOrderAndFindsEqualKeys)
{
    CurveKeySet set;
    // A made-up address is enough: the key stores the script pointer and compares it, but does not
    // dereference it.
    Object* script = reinterpret_cast<Object*>(uintptr_t(0x1000));
    EXPECT_EQ(set.Insert(CurveKey("Body", 4, "m_LocalPosition")), 0);
    EXPECT_EQ(set.Insert(CurveKey("Body", 4, "m_LocalRotation")), 1);
    EXPECT_EQ(set.Insert(CurveKey("Body", 4, "m_LocalPosition")), 0);
    // Same texts and hash, other class or script: other keys.
    EXPECT_EQ(set.Insert(CurveKey("Body", 20, "m_LocalPosition")), 2);
    // The script takes part in equality but not in the hash, so this key and the next one collide
    // in the table and are told apart by SlotEqual alone.
    EXPECT_EQ(set.Insert(CurveKey("Body", 114, "speed", script)), 3);
    EXPECT_EQ(set.Insert(CurveKey("Body", 114, "speed", nullptr)), 4);
    EXPECT_EQ(set.Insert(CurveKey("Body", 114, "speed", script)), 3);
    // A key whose hash was never computed is hashed, not taken for the empty or deleted slot.
    CurveKey raw;
    raw.path = "Body";
    raw.classID = 4;
    raw.attribute = "m_LocalPosition";
    EXPECT_EQ(set.Insert(raw), 0);
    raw.hash = 1;
    EXPECT_EQ(set.Insert(raw), 0);
    // Nine insertions gave five keys; the repeats were dropped again from the end of the key
    // vector, leaving no gap in the indices.
    EXPECT_EQ(set.size(), 5u);

    // Past the initial size.
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(set.Insert(CurveKey(("Bone" + std::to_string(i)).c_str(), 4, "m_LocalScale")), 5 + i);
    // Five keys came before the bones, so Bone1500 sits at 5 + 1500 = 1505. Finding it again after
    // growth past 1024 keys relies on the slot functors pointing at the key vector itself, not at
    // its elements, which move when it reallocates.
    EXPECT_EQ(set.Insert(CurveKey("Bone1500", 4, "m_LocalScale")), 1505);
    // There are as many flags as keys, so no flag left false means that the walk met each index
    // from 0 to 3004 exactly once.
    std::vector<bool> seen(set.size(), false);
    for (const CurveKey& key : set)
        seen[size_t(key.index)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
}

// Attributes --------------------------------------------------------------------------------------------------

class CurveAttributeTest : public AnimationBindingTest
{
};

// Kind word of a material curve.
uint32_t MaterialWord(uint32_t kind, const char* name, uint32_t component)
{
    // Name IDs are handed out at run time, so the expected word is built here and not written as a
    // constant. The sum equals a bitwise OR as long as the ID fits bits 4 to 27; component 3 adds
    // 0x30000000.
    return kind + 16u * uint32_t(ShaderPropertyName::Init(name)) + (component << 28);
}

// Material attributes are bound on the renderer, not on a material. This test assigns no
// materials, yet indices up to INT_MAX bind: the index is checked against the material count when
// a value is written, not here.
TEST_F(CurveAttributeTest, MaterialSyntax)
{
    GameObject& object = MakeObject("Car", nullptr, {"MeshRenderer"});
    Renderer& renderer = Get<Renderer>(object);
    struct Case
    {
        const char* attribute;
        bool binds;
        uint32_t kind;
        const char* name;
        uint32_t component;
        // For material kinds the target word holds this index instead of an address.
        uintptr_t materialIndex;
    };
    // In "[1]._MainTex_ST.oy" the prefix gives material 1, and the suffix picks component 3 of
    // scale x, scale y, offset x, offset y. Without a prefix the index is 0.
    const Case cases[] = {
        {"_Color.a", true, 12, "_Color", 3, 0},
        {"_Color.r", true, 12, "_Color", 0, 0},
        {"_Color.red", false, 0, "", 0, 0},   // r only alone
        {"_Color.green", true, 12, "_Color", 1, 0}, // g with anything after it
        {"_Color.bx", true, 12, "_Color", 2, 0},
        {"_Tint.x", true, 12, "_Tint", 0, 0},
        {"_Tint.w", true, 12, "_Tint", 3, 0},
        {"[1]._MainTex_ST.oy", true, 13, "_MainTex_ST", 3, 1},
        {"[1]._MainTex_ST.ox", true, 13, "_MainTex_ST", 2, 1},
        {"_MainTex_ST.sx", true, 13, "_MainTex_ST", 0, 0},
        {"_MainTex_ST.scale.y", true, 13, "_MainTex_ST", 1, 0},
        {"_Glossiness", true, 11, "_Glossiness", 0, 0},
        {"[2]._Glossiness", true, 11, "_Glossiness", 0, 2},
        {"[ 3]._Glossiness", true, 11, "_Glossiness", 0, 3}, // read like atoi
        {"[x]._Glossiness", true, 11, "_Glossiness", 0, 0},
        {"[99999999999]._Glossiness", true, 11, "_Glossiness", 0, uintptr_t(INT_MAX)},
        {"[-1]._Glossiness", false, 0, "", 0, 0},
        {"[1", false, 0, "", 0, 0},
        {"[1]_Glossiness", false, 0, "", 0, 0},               // a prefix needs a dot
        {"[1]x._Glossiness", true, 11, "_Glossiness", 0, 1}, // the prefix ends at the first dot
        {"_Color.q", false, 0, "", 0, 0},
        {"_Color.", false, 0, "", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        // Neither output starts at a value that a row expects, so a binder that left one unset
        // would show up.
        uintptr_t target = 99;
        uint32_t kind = 99;
        ASSERT_EQ(BindCurveAttribute(GetLegacyTypeTreeCache(), ClassID::Material, renderer, c.attribute, target, kind),
                  c.binds);
        if (!c.binds)
        {
            // A failed binding must still overwrite kind with 0; what it leaves in target is not
            // part of the check.
            EXPECT_EQ(kind, 0u);
            continue;
        }
        EXPECT_EQ(kind, MaterialWord(c.kind, c.name, c.component));
        EXPECT_EQ(target, c.materialIndex);
    }
}

TEST_F(CurveAttributeTest, TransformGameObjectAndTypeTreeFields)
{
    GameObject& object = MakeObject("Car", nullptr, {"Camera", "Light"});
    Transform& transform = object.GetTransform();
    Camera& camera = Get<Camera>(object);
    LegacyTypeTreeCache& trees = GetLegacyTypeTreeCache();
    struct Case
    {
        int classID;
        Object* object;
        const char* attribute;
        bool binds;
        uint32_t kind;
        const void* target; // null: not checked here
    };
    // A whole position, rotation or scale gets a kind of its own, while one component of it is a
    // plain float at that component's address: "m_LocalPosition.y" gives kind 5 and &position.y.
    // Fields of other types, such as m_Children or m_ClearFlags, exist but stay unbound.
    const Case cases[] = {
        {4, &transform, "m_LocalPosition", true, 1, &transform.GetLocalPosition()},
        {4, &transform, "m_LocalRotation", true, 2, &transform.GetLocalRotation()},
        {4, &transform, "m_LocalScale", true, 3, &transform.GetLocalScale()},
        {4, &transform, "m_LocalPosition.y", true, 5, &transform.GetLocalPosition().y},
        {4, &transform, "m_LocalScale.z", true, 5, &transform.GetLocalScale().z},
        {4, &transform, "m_LocalPositionX", false, 0, nullptr},
        {4, &transform, "m_Children", false, 0, nullptr}, // not a number
        {1, &object, "m_IsActive", true, 8, nullptr},
        {1, &object, "m_Layer", false, 0, nullptr},
        {1, &object, "m_IsActive.x", false, 0, nullptr},
        {20, &camera, "field of view", true, 5, nullptr},
        {20, &camera, "orthographic", true, 6, nullptr},
        {20, &camera, "m_Enabled", true, 6, nullptr}, // UInt8 flagged as a bool
        {20, &camera, "m_ClearFlags", false, 0, nullptr},
        {20, &camera, "m_BackGroundColor.g", true, 5, nullptr},
        {20, &camera, "", false, 0, nullptr},
        {20, &camera, "m_BackGroundColor..g", false, 0, nullptr},
        {114, &camera, "m_Enabled", false, 0, nullptr}, // no managed instance
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.classID) + " " + c.attribute);
        uintptr_t target = 99;
        uint32_t kind = 99;
        ASSERT_EQ(BindCurveAttribute(trees, c.classID, *c.object, c.attribute, target, kind), c.binds);
        // Holds for the failing rows too, where the table's kind is 0.
        EXPECT_EQ(kind, c.kind);
        if (c.target != nullptr)
        {
            EXPECT_EQ(target, reinterpret_cast<uintptr_t>(c.target));
        }
    }
    // One tree per class, kept.
    EXPECT_EQ(trees.size(), 3u);

    // The bound fields are the component's own.
    uintptr_t target = 0;
    uint32_t kind = 0;
    // Binds once more after the tree was generated, so the address comes from the cached tree
    // combined with this camera. Reading the value back through the getter shows that it points
    // into the live component.
    ASSERT_TRUE(BindCurveAttribute(trees, 20, camera, "field of view", target, kind));
    CurveTarget fov;
    fov.target = target;
    fov.kind = kind;
    fov.targetObject = &camera;
    EXPECT_TRUE(SetCurveTargetFloat(fov, 42.5f));
    EXPECT_EQ(camera.GetFov(), 42.5f);
}

// The channel is looked up by name at binding time and its index is stored in the kind word, so
// the mesh has to be set on the renderer before the key is bound.
TEST_F(CurveAttributeTest, BlendShapeCurvesNeedAChannelOfThatName)
{
    GameObject& object = MakeObject("Face", nullptr, {"SkinnedMeshRenderer"});
    auto& renderer = Get<SkinnedMeshRenderer>(object);
    LegacyTypeTreeCache& trees = GetLegacyTypeTreeCache();
    uintptr_t target = 0;
    uint32_t kind = 0;
    // No mesh yet: the type tree has no such field.
    EXPECT_FALSE(BindCurveAttribute(trees, 137, renderer, "blendShape.Smile", target, kind));
    Mesh& mesh = MakeMeshWithChannels({"Blink", "Smile"});
    renderer.SetSharedMesh(&mesh);
    ASSERT_TRUE(BindCurveAttribute(trees, 137, renderer, "blendShape.Smile", target, kind));
    // Smile is the second channel, index 1, so the word is 7 + 16 = 23.
    EXPECT_EQ(kind, 7u + 16u * 1u);
    EXPECT_FALSE(BindCurveAttribute(trees, 137, renderer, "blendShape.Frown", target, kind));
    EXPECT_EQ(kind, 0u);
    EXPECT_FALSE(BindCurveAttribute(trees, 137, renderer, "blendShape.", target, kind));
    EXPECT_FALSE(BindCurveAttribute(trees, 137, renderer, "blendShape.smile", target, kind));

    ASSERT_TRUE(BindCurveAttribute(trees, 137, renderer, "blendShape.Smile", target, kind));
    // No address is filled in: a blend-shape write needs just the renderer and the channel index
    // from the kind word.
    CurveTarget weight;
    weight.kind = kind;
    weight.targetObject = &renderer;
    EXPECT_TRUE(SetCurveTargetFloat(weight, 30.0f));
    EXPECT_EQ(renderer.GetBlendShapeWeight(1), 30.0f);
    // A channel past the mesh's: the renderer reports it.
    weight.kind = 7u + 16u * 5u;
    // The capture has to exist before the write, or the message would be missed.
    ScopedLogCapture log;
    SetCurveTargetFloat(weight, 1.0f);
    EXPECT_NE(log.All().find("Array index (5) is out of bounds (size=2)"), std::string::npos);
}

// Keys under a root -------------------------------------------------------------------------------------------

class BindCurveKeysTest : public AnimationBindingTest
{
protected:
    // Builds Car with the children Body and Door, Wheel below Body, and Other outside the root.
    // The base SetUp goes first because it makes the caches and registers the classes that
    // MakeObject needs. Body comes before Door, which fixes the order expected in the animated
    // list.
    void SetUp() override
    {
        AnimationBindingTest::SetUp();
        root = &MakeObject("Car");
        body = &MakeObject("Body", root, {"Camera"});
        wheel = &MakeObject("Wheel", body);
        door = &MakeObject("Door", root);
        other = &MakeObject("Other");
    }
    // Binds the keys; the targets in key order.
    std::vector<CurveTarget> Bind(const std::vector<CurveKey>& keys)
    {
        // Results line up with the argument as long as its keys are distinct. An equal key would
        // collapse into the earlier index and shift those after it.
        CurveKeySet set;
        for (const CurveKey& key : keys)
            set.Insert(key);
        // The outputs start with stale contents: three targets, four null transforms and a full
        // mask. BindCurveKeys therefore has to size, clear and reset them, not append to them.
        std::vector<CurveTarget> targets(3);
        animated.assign(4, nullptr);
        mask = 0xFFu;
        BindCurveKeys(GetLegacyTypeTreeCache(), set, root->GetTransform(), targets, animated, mask);
        EXPECT_EQ(targets.size(), set.size());
        return targets;
    }

    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* wheel = nullptr;
    GameObject* door = nullptr;
    GameObject* other = nullptr;
    std::vector<Transform*> animated;
    uint32_t mask = 0;
};

// Matching is by exact name, one child level per segment. "/Car" fails on its empty first segment,
// and "body" fails on case.
TEST_F(BindCurveKeysTest, PathsResolveOnlyBelowTheRoot)
{
    const std::vector<std::pair<const char*, GameObject*>> cases = {
        {"", root},
        {"Body", body},
        {"Body/Wheel", wheel},
        {"Door", door},
        {"Wheel", nullptr}, // a grandchild is not a child
        {"Body/Door", nullptr},
        {"Body/Wheel/Nut", nullptr},
        {"/Car", nullptr},
        {"/Other", nullptr},
        {"../Other", nullptr},
        {"Body/..", nullptr},
        {"./Body", nullptr},
        {"Body//Wheel", nullptr},
        {"Body/", nullptr},
        {"body", nullptr},
    };
    // Every game object has an active flag, so a row that stays unbound can be blamed on its path
    // alone. The paths differ, so targets[i] belongs to cases[i].
    std::vector<CurveKey> keys;
    for (const auto& c : cases)
        keys.emplace_back(c.first, 1, "m_IsActive");
    const std::vector<CurveTarget> targets = Bind(keys);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(cases[i].first);
        const CurveTarget& target = targets[i];
        if (cases[i].second == nullptr)
        {
            // An unresolved key leaves its record at the defaults, with no object or instance ID
            // that the owner could mistake for a destroyed target.
            EXPECT_EQ(target.kind, 0u);
            EXPECT_EQ(target.targetObject, nullptr);
            EXPECT_EQ(target.targetInstanceID, 0);
            continue;
        }
        EXPECT_EQ(target.kind, 8u);
        EXPECT_EQ(target.targetObject, cases[i].second);
        EXPECT_EQ(target.targetInstanceID, cases[i].second->GetInstanceID());
    }
    // Game-object keys mark no transform.
    EXPECT_TRUE(animated.empty());
    EXPECT_EQ(mask, 0u);
}

TEST_F(BindCurveKeysTest, ComponentsMaskAndAnimatedTransforms)
{
    // The first four keys bind; the other six each fail for a different reason and must neither
    // stop the rest nor disturb their indices.
    const std::vector<CurveTarget> targets = Bind({
        CurveKey("Body/Wheel", 4, "m_LocalRotation"),
        CurveKey("Body", 4, "m_LocalScale"),
        CurveKey("Door", 4, "m_LocalPosition.x"), // a float field, still a position curve
        CurveKey("Body", 20, "field of view"),
        CurveKey("Door", 20, "field of view"),   // no camera there
        CurveKey("Body", 300, "m_Enabled"),      // no such class
        CurveKey("Body", 65535, "m_Enabled"),
        CurveKey("Body", 21, "_Color.r"),        // no renderer
        CurveKey("Body", 114, "m_Enabled"),      // no script
        CurveKey("Body", 4, "m_LocalScaleWrong"),
    });
    EXPECT_EQ(targets[0].kind, 2u);
    EXPECT_EQ(targets[0].target, reinterpret_cast<uintptr_t>(&wheel->GetTransform().GetLocalRotation()));
    EXPECT_EQ(targets[0].targetObject, &wheel->GetTransform());
    EXPECT_EQ(targets[1].kind, 3u);
    EXPECT_EQ(targets[2].kind, 5u);
    EXPECT_EQ(targets[2].target, reinterpret_cast<uintptr_t>(&door->GetTransform().GetLocalPosition().x));
    EXPECT_EQ(targets[3].kind, 5u);
    EXPECT_EQ(targets[3].targetObject, &Get<Camera>(*body));
    for (size_t i = 4; i < targets.size(); ++i)
        EXPECT_EQ(targets[i].kind, 0u) << i;
    // Door's key is bound as a float, yet it sets the position bit, because the mask goes by the
    // attribute's prefix and not by the bound kind. The result is 1 | 2 | 8 = 11.
    EXPECT_EQ(mask, kBoundPosition | kBoundRotation | kBoundScale);
    // Wheel is below the animated Body.
    EXPECT_EQ(animated, (std::vector<Transform*>{&body->GetTransform(), &door->GetTransform()}));

    // A key on the root ends the list at the root.
    Bind({CurveKey("Door", 4, "m_LocalRotation"), CurveKey("", 4, "m_LocalPosition")});
    // Door is bound as well but has the root as an animated ancestor, so it is not listed. Its
    // rotation still counts in the mask.
    EXPECT_EQ(animated, (std::vector<Transform*>{&root->GetTransform()}));
    EXPECT_EQ(mask, kBoundPosition | kBoundRotation);

    // An empty set empties everything.
    EXPECT_TRUE(Bind({}).empty());
    EXPECT_TRUE(animated.empty());
    EXPECT_EQ(mask, 0u);
}

// Writing ------------------------------------------------------------------------------------------------

TEST_F(BindCurveKeysTest, BoolsActiveFlagsAndUnwrittenKinds)
{
    const std::vector<CurveTarget> targets = Bind({
        CurveKey("Body", 20, "orthographic"),
        CurveKey("Door", 1, "m_IsActive"),
        CurveKey("Body", 4, "m_LocalPosition"),
    });
    Camera& camera = Get<Camera>(*body);
    struct Case
    {
        float value;
        bool truth;
    };
    // The test is strict and uses the magnitude: 0.001 and -0.001 are false, while -0.002 is true.
    const Case cases[] = {{0.0005f, false}, {-0.002f, true}, {0.001f, false}, {-0.001f, false}, {0.0011f, true}};
    for (const Case& c : cases)
    {
        // The result tells that a value was written, not that it changed: the fourth case writes
        // false over false and still returns true.
        EXPECT_TRUE(SetCurveTargetFloat(targets[0], c.value));
        EXPECT_EQ(camera.GetOrthographic(), c.truth) << c.value;
        EXPECT_TRUE(SetCurveTargetFloat(targets[1], c.value));
        EXPECT_EQ(door->IsSelfActive(), c.truth) << c.value;
    }
    // Positions are stored by the owner; unbound records write nothing.
    const Vector3f before = body->GetTransform().GetLocalPosition();
    EXPECT_FALSE(SetCurveTargetFloat(targets[2], 5.0f));
    EXPECT_EQ(body->GetTransform().GetLocalPosition(), before);
    EXPECT_FALSE(SetCurveTargetFloat(CurveTarget(), 1.0f));
    CurveTarget reference;
    // The record has neither object nor address, so a write that got past the kind check would
    // have nothing valid to write to.
    reference.kind = kCurveTargetMaterialReference;
    EXPECT_FALSE(SetCurveTargetFloat(reference, 1.0f));
}

// Writes go to the renderer's own copies, so other renderers that share the materials keep their
// look. Each shared material is compared with its copy after the writes.
TEST_F(BindCurveKeysTest, MaterialCurvesWriteTheRenderersOwnMaterials)
{
    GameObject& car = MakeObject("Paint", root, {"MeshRenderer"});
    Renderer& renderer = Get<Renderer>(car);
    Kavra::Material* shared0 = MakeColorMaterial();
    Kavra::Material* shared1 = MakeColorMaterial();
    // With two materials, 0 and 1 are the valid indices; "[2]" below is the first one past the
    // end, and "[99999999999]" binds as INT_MAX.
    renderer.SetMaterialCount(2);
    renderer.SetMaterialAtIndex(shared0->GetInstanceID(), 0);
    renderer.SetMaterialAtIndex(shared1->GetInstanceID(), 1);
    const ShaderPropertyNameID color = ShaderPropertyName::Init("_Color");
    const ShaderPropertyNameID gloss = ShaderPropertyName::Init("_Glossiness");

    const std::vector<CurveTarget> targets = Bind({
        CurveKey("Paint", 21, "[1]._Color.g"),
        CurveKey("Paint", 21, "_Glossiness"),
        CurveKey("Paint", 21, "[2]._Glossiness"),
        CurveKey("Paint", 21, "[99999999999]._Color.r"),
    });
    // The two keys with indices out of range are bound to the renderer like the others; they are
    // refused at the write.
    for (const CurveTarget& target : targets)
        EXPECT_EQ(target.targetObject, &renderer);
    EXPECT_TRUE(SetCurveTargetFloat(targets[0], 0.5f));
    EXPECT_TRUE(SetCurveTargetFloat(targets[1], 0.25f));
    // Beyond the material count nothing is written and nothing grows.
    EXPECT_FALSE(SetCurveTargetFloat(targets[2], 1.0f));
    EXPECT_FALSE(SetCurveTargetFloat(targets[3], 1.0f));
    ASSERT_EQ(renderer.GetMaterialCount(), 2);

    // Fetched after the writes, since it is the first write that puts the copy in the renderer's
    // slot.
    Kavra::Material* own0 = renderer.GetMaterial(0).Get();
    Kavra::Material* own1 = renderer.GetMaterial(1).Get();
    ASSERT_NE(own0, shared0);
    ASSERT_NE(own1, shared1);
    EXPECT_FLOAT_EQ(own1->GetColor(color).g, 0.5f);
    EXPECT_FLOAT_EQ(own0->GetFloat(gloss), 0.25f);
    EXPECT_EQ(shared1->GetColor(color).g, 0.0f);
    EXPECT_EQ(shared0->GetFloat(gloss), 0.0f);
    // The copy is made once.
    EXPECT_TRUE(SetCurveTargetFloat(targets[0], 0.75f));
    // The same pointer after a second write shows that the existing copy is reused; a new copy per
    // sample would lose values written earlier.
    EXPECT_EQ(renderer.GetMaterial(1).Get(), own1);
    EXPECT_FLOAT_EQ(own1->GetColor(color).g, 0.75f);
}
} // namespace bindingtest
