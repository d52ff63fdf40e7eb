/*
 * Tests how lightmap settings hold their entries, serialize them, append to them, and publish them
 * to the renderers and the level loader. The tests set entries by texture reference and then
 * compare texture IDs in the table returned by GetLightmapTextureIDs, which is kept apart from the
 * serialized list. Free functions such as GetSceneLightmaps read whichever settings object is
 * registered in the manager context, so the test using them registers one first and clears it at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightSceneSettings.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Player/Loading/LoadingHooks.h"

namespace
{
class LightmapSettingsTest : public cameratest::CameraTest
{
protected:
    // The cast is unchecked: T::kClassID has to be the ID under which T itself is registered,
    // otherwise the reference has the wrong type.
    template <class T> static T& Make()
    {
        return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    // Registers the new object as the one GetLightProbes, GetLightmapsMode and GetSceneLightmaps
    // read. The context holds a raw pointer, so a test that calls this has to set it back to null
    // when done.
    LightmapSettings& MakeCurrent()
    {
        LightmapSettings& settings = Make<LightmapSettings>();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, &settings);
        return settings;
    }
    Texture2D& MakeTexture()
    {
        Texture2D& texture = Make<Texture2D>();
        // The table uses ID 0 for a missing texture, so a texture whose own ID were 0 would make
        // the later comparisons pass for an unbound slot.
        EXPECT_NE(texture.GetTextureID(), TextureID(0));
        return texture;
    }
    // Gives each of the count entries the same main lightmap and leaves the indirect one at its
    // default. A null lightmap becomes instance ID 0, an empty reference.
    static std::vector<LightmapData> Entries(size_t count, Texture2D* lightmap)
    {
        std::vector<LightmapData> entries(count);
        for (LightmapData& entry : entries)
            entry.m_Lightmap = PPtr<Texture2D>::FromInstanceID(lightmap != nullptr ? lightmap->GetInstanceID() : 0);
        return entries;
    }
};

TEST_F(LightmapSettingsTest, DefaultsAndStoredForm)
{
    LightmapSettings& settings = Make<LightmapSettings>();
    EXPECT_EQ(settings.GetLightmapsMode(), 1);
    EXPECT_EQ(settings.GetBakedColorSpace(), 0);
    EXPECT_FALSE(settings.UseDualLightmapsInForward());
    EXPECT_TRUE(settings.GetLightmaps().empty());
    EXPECT_EQ(settings.GetLightProbes(), nullptr);

    // The stored names and types are checked by path, because data already written is matched
    // against them; renaming a field or changing its type shows up here.
    TypeTreeNode root;
    GenerateTypeTree(settings, root, kTransferNone);
    struct Node
    {
        const char* path;
        const char* type;
    };
    const Node nodes[] = {
        {"m_LightProbes", "PPtr<LightProbes>"},
        {"m_Lightmaps", "vector"},
        {"m_Lightmaps.Array.data", "LightmapData"},
        {"m_Lightmaps.Array.data.m_Lightmap", "PPtr<Texture2D>"},
        {"m_Lightmaps.Array.data.m_IndirectLightmap", "PPtr<Texture2D>"},
        {"m_LightmapsMode", "int"},
        {"m_BakedColorSpace", "int"},
        {"m_UseDualLightmapsInForward", "bool"},
    };
    for (const Node& n : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, n.path);
        ASSERT_NE(node, nullptr) << n.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), n.type) << n.path;
    }
    // The runtime table has a third slot per entry, but the stored form has no field for it, so
    // after loading that slot reads 0.
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Lightmaps.Array.data.m_ThirdLightmap"), nullptr);

    // Round trip; the table is rebuilt after load, with 0 for a missing indirect lightmap.
    Texture2D& lightmap = MakeTexture();
    Texture2D& indirect = MakeTexture();
    std::vector<LightmapData> entries = Entries(2, &lightmap);
    // Only the second entry gets an indirect lightmap, so one round trip covers both the filled
    // and the empty case.
    entries[1].m_IndirectLightmap = PPtr<Texture2D>::FromInstanceID(indirect.GetInstanceID());
    settings.SetLightmaps(entries.data(), entries.size());
    settings.SetLightmapsMode(2);
    settings.SetUseDualLightmapsInForward(true);
    settings.SetLightProbes(&Make<LightProbes>());
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(settings, bytes, kTransferNone));
    LightmapSettings& back = Make<LightmapSettings>();
    ASSERT_TRUE(ReadObjectFromByteArray(back, bytes, kTransferNone));
    // Reading fills the serialized fields only. The texture ID table stays empty until OnAfterLoad
    // builds it, so a loader that skips that call would render without lightmaps.
    EXPECT_EQ(back.GetLightmapTextureIDs().count, 0);
    back.OnAfterLoad(0);
    const LightmapSet set = back.GetLightmapTextureIDs();
    ASSERT_EQ(set.count, 2);
    EXPECT_EQ(set.mode, 2);
    EXPECT_EQ(set.entries[0].lightmap, lightmap.GetTextureID());
    EXPECT_EQ(set.entries[0].indirect, TextureID(0));
    EXPECT_EQ(set.entries[1].indirect, indirect.GetTextureID());
    EXPECT_EQ(set.entries[1].third, TextureID(0));
    // The stored reference resolves to the very same probes object, not to a copy of it.
    EXPECT_EQ(back.GetLightProbes(), settings.GetLightProbes());
    EXPECT_FALSE(back.UseDualLightmapsInForward()); // mode 2
}

// The getter reports the stored flag combined with the mode: true needs both the flag and mode 1.
// With the flag set, modes 0 and 2 still give false.
TEST_F(LightmapSettingsTest, DualLightmapsInForwardNeedDualMode)
{
    LightmapSettings& settings = Make<LightmapSettings>();
    const struct
    {
        int mode;
        bool flag, expected;
    } cases[] = {{0, true, false}, {1, true, true}, {1, false, false}, {2, true, false}};
    for (const auto& c : cases)
    {
        settings.SetLightmapsMode(c.mode);
        settings.SetUseDualLightmapsInForward(c.flag);
        EXPECT_EQ(settings.UseDualLightmapsInForward(), c.expected) << c.mode << c.flag;
    }
}

// Appending fills the room that is left and drops the rest. With 250 entries and 10 more, 254 -
// 250 = 4 are taken and an error names both numbers. A full list takes 0 and still reports it,
// while 0 + 254 fits exactly and logs nothing.
TEST_F(LightmapSettingsTest, AppendingStopsAtTheLimit)
{
    const struct
    {
        size_t current, appended, finalCount;
        const char* error; // null: none
    } cases[] = {
        {250, 10, 254, "Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 4 "
                       "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."},
        {250, 255, 254, "Can't append 255 lightmaps, since that would exceed the 254 lightmaps limit. Appending only "
                        "4 lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."},
        {254, 1, 254, "Can't append 1 lightmaps, since that would exceed the 254 lightmaps limit. Appending only 0 "
                      "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps."},
        {0, 254, 254, nullptr},
        {3, 2, 5, nullptr},
    };
    // Two different textures make the seam visible: entries before it must carry the first ID,
    // entries from it on the second.
    Texture2D& first = MakeTexture();
    Texture2D& second = MakeTexture();
    for (const auto& c : cases)
    {
        LightmapSettings& settings = Make<LightmapSettings>();
        std::vector<LightmapData> current = Entries(c.current, &first);
        settings.SetLightmaps(current.data(), current.size());
        std::vector<LightmapData> appended = Entries(c.appended, &second);
        // Opened after SetLightmaps, so the capture holds just what the append logs; a new one
        // starts for each case.
        ScopedLogCapture log;
        settings.AppendLightmaps(appended.data(), appended.size());
        EXPECT_EQ(settings.GetLightmaps().size(), c.finalCount) << c.current << "+" << c.appended;
        const LightmapSet set = settings.GetLightmapTextureIDs();
        ASSERT_EQ(size_t(set.count), c.finalCount);
        // When nothing was appended, as with 254 + 1, index c.current lies past the end of the
        // table, so the check has to be skipped. For 250 + 10 it looks at entries 250 and 253.
        if (c.finalCount > c.current)
        {
            EXPECT_EQ(set.entries[c.current].lightmap, second.GetTextureID());
            EXPECT_EQ(set.entries[c.finalCount - 1].lightmap, second.GetTextureID());
        }
        // With an empty starting list, c.current - 1 would wrap around, as size_t is unsigned.
        if (c.current > 0)
        {
            EXPECT_EQ(set.entries[c.current - 1].lightmap, first.GetTextureID());
        }
        if (c.error == nullptr)
        {
            EXPECT_EQ(log.Count(), 0u) << log.All();
        }
        else
        {
            EXPECT_NE(log.All().find(c.error), std::string::npos) << log.All();
        }
    }
}

TEST_F(LightmapSettingsTest, LightsTheLoaderAndTheRenderLoopsReadTheCurrentSettings)
{
    // With no settings registered the free functions fall back to null, mode 0 and an empty set.
    // Mode 0 differs from the 1 that a fresh settings object reports.
    EXPECT_EQ(GetLightProbes(), nullptr);
    EXPECT_EQ(GetLightmapsMode(), 0);
    EXPECT_EQ(GetSceneLightmaps().count, 0);

    LightmapSettings& current = MakeCurrent();
    LightProbes& probes = Make<LightProbes>();
    current.SetLightProbes(&probes);
    current.SetLightmapsMode(2);
    EXPECT_EQ(GetLightProbes(), &probes);
    EXPECT_EQ(GetLightmapsMode(), 2);

    // The level loader's merge goes through the real append and the renderers' stored indices.
    Texture2D& texture = MakeTexture();
    std::vector<LightmapData> two = Entries(2, &texture);
    current.SetLightmaps(two.data(), two.size());
    LightmapSettings& loaded = Make<LightmapSettings>();
    std::vector<LightmapData> one = Entries(1, &texture);
    loaded.SetLightmaps(one.data(), one.size());
    // The loader reaches lightmaps through this table of function pointers, so the test calls the
    // same entries rather than the methods behind them.
    const LightmapLoadingHooks& hooks = GetLightmapLoadingHooks();
    ASSERT_NE(hooks.appendLightmaps, nullptr);
    EXPECT_EQ(hooks.getLightmapsMode(loaded), 1);
    EXPECT_EQ(hooks.getLightmapCount(current), 2);
    // The second argument is appended to the first: 2 + 1 gives 3. The target keeps its own mode
    // 2, although the loaded settings have mode 1.
    hooks.appendLightmaps(current, loaded);
    EXPECT_EQ(hooks.getLightmapCount(current), 3);
    EXPECT_EQ(GetSceneLightmaps().count, 3);
    EXPECT_EQ(GetSceneLightmaps().mode, 2);

    GameObject* gameObject = CreateGameObjectWithHideFlags("R", false, 0, "Transform", "MeshRenderer", nullptr);
    Component& renderer = *gameObject->FindComponentExactClass(ClassID::MeshRenderer);
    // A renderer that was never given an index reports 255.
    EXPECT_EQ(hooks.getLightmapIndex(renderer), 255);
    hooks.setLightmapIndex(renderer, 2);
    EXPECT_EQ(hooks.getLightmapIndex(renderer), 2);
    {
        ScopedLogCapture refused;
        // An index of 256 is turned into 255, so it neither keeps the earlier 2 nor wraps to 0,
        // which would select a real lightmap.
        hooks.setLightmapIndex(renderer, 256);
    }
    EXPECT_EQ(hooks.getLightmapIndex(renderer), 255);

    // Lightmap indices on renderers: past the list, and the two "not lightmapped" values, bind nothing.
    const struct
    {
        int index;
        bool bound;
    } cases[] = {{0, true}, {2, true}, {3, false}, {253, false}, {254, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupLightmaps(GetSceneLightmaps(), c.index, Vector4f(1, 1, 0, 0), false), c.bound) << c.index;

    // Without this the context would go on pointing at this test's object; the getter must return
    // to null at once.
    SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
    EXPECT_EQ(GetLightProbes(), nullptr);
}

// The m_Enabled field in the type tree shows that the group stores the enabled state of a
// behaviour. Activating and deactivating its game object runs it through that life cycle.
TEST_F(LightmapSettingsTest, LightProbeGroupIsAPlainBehaviour)
{
    GameObject* gameObject = CreateGameObjectWithHideFlags("G", false, 0, "Transform", "LightProbeGroup", nullptr);
    Component* group = gameObject->FindComponentExactClass(ClassID::LightProbeGroup);
    ASSERT_NE(group, nullptr);
    gameObject->Activate();
    TypeTreeNode root;
    GenerateTypeTree(*group, root, kTransferNone);
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Enabled"), nullptr);
    gameObject->Deactivate(kNormalDeactivate);
}
} // namespace
