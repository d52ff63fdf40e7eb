/*
 * Checks how player and quality settings are stored, corrected, loaded and applied. The shared
 * fixture routes engine calls into a recording fake, keeps the preference store in a temporary
 * folder and captures log messages, so a test changes a settings object and then reads the outcome
 * from the object, the fake or the log. Some tests go through a byte array and patch raw offsets,
 * while others write a serialized file, destroy the objects and load them back by path ID, which
 * also runs the after-load step. The last group looks at the type tree, the pass that remaps
 * object references, and the table of former field names.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Settings/SettingsServices.h"
#include "Runtime/Player/Tests/SerializedFile/SerializedFileTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace serializedfile_test;

namespace
{
// Answers the settings code's queries from plain fields and records what it is told to do. Tests
// set the fields to choose an environment, such as no graphics device, and read them afterwards to
// see the effects.
class FakeSettingsServices : public ISettingsServices
{
public:
    bool HasGraphicsDevice() override { return hasDevice; }
    bool SupportsLinearRendering() override { return linear; }
    void SetCursor(int textureInstanceID, const Vector2f& hotspot) override
    {
        ++cursorCalls;
        cursorID = textureInstanceID;
        cursorHotspot = hotspot;
    }
    void SetTextureAnisotropicMode(int mode) override { anisotropic = mode; }
    int GetMasterTextureLimit() override { return textureLimit; }
    void SetMasterTextureLimit(int limit, bool reload) override
    {
        textureLimit = limit;
        // Only calls that ask for a reload are counted, so a test can tell a texture limit set
        // with a reload from one set without.
        reloads += reload ? 1 : 0;
    }
    bool HasLODGroupManager() override { return hasLOD; }
    void SetLODBias(float bias) override { lodBias = bias; }
    void SetMaximumLODLevel(int level) override { maximumLOD = level; }
    ScreenMode GetRequestedScreenMode() override { return requested; }
    ScreenMode GetCurrentScreenMode() override { return current; }
    void RequestSetResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        // The values go in the order width, height, full screen, refresh rate, with the
        // full-screen flag stored as 1 or 0. Requests pile up here and do not alter the current
        // mode, so the size of the list is the number of requests.
        resolutions.push_back({width, height, fullScreen ? 1 : 0, refreshRate});
    }

    bool hasDevice = true;
    bool linear = false;
    int cursorCalls = 0;
    // Starts at -1, as the anisotropic mode below does, so that a recorded 0 can be told from no
    // call at all.
    int cursorID = -1;
    Vector2f cursorHotspot;
    int anisotropic = -1;
    int textureLimit = 0;
    int reloads = 0;
    bool hasLOD = true;
    float lodBias = 1.0f;
    int maximumLOD = 0;
    // Left at its defaults to stand for no pending request. A test that wants a pending request
    // sets single fields, and the others are then expected to come from the current mode.
    ScreenMode requested;
    ScreenMode current{1136, 640, 1, 60};
    std::vector<ScreenMode> resolutions;
};

// googletest builds a new fixture object for each test, so the fake starts from its defaults every
// time and no counter carries over from one test to the next.
class SettingsTest : public RegistryTest
{
protected:
    void RegisterMoreClasses() override { RegisterSettingsClasses(); }
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The settings code is handed a pointer to a fixture member, so the registration must not
        // outlive the fixture. TearDown clears it, and googletest runs that before it destroys the
        // object and its members.
        SetSettingsServices(&services);
        PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());
    }
    void TearDown() override
    {
        PlayerPrefs::SetStorePath("");
        SetSettingsServices(nullptr);
        RegistryTest::TearDown();
    }

    // Serializes the object and returns the bytes in an ordinary vector, which tests can index,
    // patch and compare with ==. Writing runs the class's migrations as well, so a value that
    // needs migrating has to be patched into the result afterwards.
    template <class T> std::vector<uint8_t> StoredForm(T& object)
    {
        ByteArray bytes(kMemTempAlloc);
        // EXPECT is used because googletest's ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(WriteObjectToByteArray(object, bytes, kTransferNone));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // The reverse of StoredForm: it reads the bytes into an existing object, so one object can
    // take several stored forms in turn.
    template <class T> void ReadStoredForm(T& object, const std::vector<uint8_t>& stored)
    {
        ByteArray bytes(kMemTempAlloc);
        bytes.assign(stored.begin(), stored.end());
        EXPECT_TRUE(ReadObjectFromByteArray(object, bytes, kTransferNone));
    }

    TemporaryFolder folder;
    FakeSettingsServices services;
    CapturedLog log;
};

TEST_F(SettingsTest, PlayerSettingsDefaultsStoreIn188Bytes)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    std::vector<uint8_t> bytes = StoredForm(*settings);
    ASSERT_EQ(bytes.size(), 188u);
    // The bundle identifier: length 23, its characters, one padding byte, then the two last switches
    // and their padding.
    const size_t at = 188 - 4 - 28;
    // The block starts at 188 - 4 - 28 = 156. The 28 bytes are 4 for the length, 23 characters and
    // 1 of padding, since 4 + 23 = 27 is rounded up to a multiple of 4. A new field or a longer
    // default identifier moves these offsets.
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + at, 4);
    EXPECT_EQ(length, 23);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + at + 4), 23),
              "com.Company.ProductName");
    EXPECT_EQ(bytes[at + 27], 0);
    // Leading fields: the profiler switch padded to 4, then the screen orientation 4.
    EXPECT_EQ(bytes[0], 0);
    // The first switch takes one byte and is padded to 4, which puts the orientation at offset 4.
    // Without that alignment, every later fixed offset used in these tests would be wrong.
    int32_t orientation = 0;
    std::memcpy(&orientation, bytes.data() + 4, 4);
    EXPECT_EQ(orientation, 4);
}

TEST_F(SettingsTest, PlayerSettingsMigrationsApplyInEveryPass)
{
    PlayerSettings* source = Create<PlayerSettings>();
    PlayerSettings* read = Create<PlayerSettings>();
    struct Case
    {
        int iosGraphics, expectedIOS, resolution, expectedResolution;
    };
    // For iOS graphics only 9000 changes, to 4, while 2, -1 and 4 pass through. For the resolution
    // 1 becomes 6 and 2 becomes 0, while 6 and 0 stay. Results such as 4, 6 and 0 must themselves
    // be stable, because the migration runs again on data that has already been migrated.
    const Case cases[] = {{9000, 4, 1, 6}, {2, 2, 2, 0}, {-1, -1, 6, 6}, {4, 4, 0, 0}};
    for (const Case& c : cases)
    {
        // Bypass the write pass's own migration: patch the stored values.
        std::vector<uint8_t> bytes = StoredForm(*source);
        // Offset 16 holds the iOS graphics value and offset 20 the resolution, each a 4-byte
        // integer. Both depend on the order and padding of the fields stored before them.
        std::memcpy(bytes.data() + 16, &c.iosGraphics, 4);
        std::memcpy(bytes.data() + 20, &c.resolution, 4);
        ReadStoredForm(*read, bytes);
        EXPECT_EQ(read->m_TargetIOSGraphics, c.expectedIOS);
        EXPECT_EQ(read->m_TargetResolution, c.expectedResolution);
        // Writing back stores the migrated values.
        std::vector<uint8_t> again = StoredForm(*read);
        int32_t stored = 0;
        std::memcpy(&stored, again.data() + 16, 4);
        EXPECT_EQ(stored, c.expectedIOS);
    }
}

TEST_F(SettingsTest, PlayerSettingsClampsAndOrientations)
{
    PlayerSettings* settings = Create<PlayerSettings>();
    // Both fields are clamped to the nearest end of their range: 7 becomes 2 and -1 becomes 0 for
    // the rendering path, 5 becomes 1 and -4 becomes 0 for the color space.
    settings->m_RenderingPath = 7;
    settings->m_ActiveColorSpace = 5;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_RenderingPath, 2);
    EXPECT_EQ(settings->m_ActiveColorSpace, 1);
    settings->m_RenderingPath = -1;
    settings->m_ActiveColorSpace = -4;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_RenderingPath, 0);
    EXPECT_EQ(settings->m_ActiveColorSpace, 0);

    settings->m_AllowedAutorotateToLandscapeLeft = false;
    EXPECT_TRUE(settings->IsOrientationAllowed(0));
    EXPECT_FALSE(settings->IsOrientationAllowed(3));
    // A valid orientation that is switched off returns false silently. Only an index outside 0 to
    // 3 logs, so 4 and -1 below add one message each.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_FALSE(settings->IsOrientationAllowed(4));
    EXPECT_FALSE(settings->IsOrientationAllowed(-1));
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"orientation out of range", "orientation out of range"}));

    settings->m_ActiveColorSpace = 1;
    // The field asks for 1, but the getter reports 0 until the services say linear rendering is
    // supported. The answer is worked out at each call, so it changes as soon as the fake's flag
    // does.
    EXPECT_EQ(settings->GetActiveColorSpace(), 0);
    services.linear = true;
    EXPECT_EQ(settings->GetActiveColorSpace(), 1);
}

TEST_F(SettingsTest, PlayerSettingsLoadedFromAFileSetTheCursor)
{
    CreatePersistentManager();
    PlayerSettings* source = Create<PlayerSettings>();
    source->m_CompanyName = "Kavra Racing";
    source->m_ProductName = "Track Day";
    source->m_DefaultScreenOrientation = 3;
    source->m_CursorHotspot.x = 2.5f;
    source->m_CursorHotspot.y = -1.0f;
    source->m_UseOSAutorotation = false;
    source->m_SupportedAspectRatios.m_5_4 = false;
    // The top bit is set, so the value would turn negative if it passed through a signed 32-bit
    // comparison. It checks that all 32 bits survive the round trip.
    source->m_XboxSpeechDB = 0xDEADBEEF;
    StoredThing* cursor = Create<StoredThing>();
    // The reference is held as an instance ID, so an object of another class will do as the cursor
    // here. The test compares IDs and does not use the object as a texture.
    source->m_DefaultCursor.instanceID = cursor->GetInstanceID();
    SerializedFileWriter writer;
    writer.AddObject(1, *source);
    writer.AddObject(2, *cursor);
    ASSERT_TRUE(writer.WriteToFile((folder / "mainData").c_str()));
    // With the source objects gone, the lookup below has to build the settings from the file and
    // cannot find the ones still in memory.
    DestroyAllObjects();

    const int id = GetPersistentManager().InstanceIDForPathAndPathID("mainData", 1);
    PlayerSettings* loaded = PPtr<PlayerSettings>::FromInstanceID(id).Get();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCompanyName(), "Kavra Racing");
    EXPECT_EQ(loaded->GetProductName(), "Track Day");
    EXPECT_EQ(loaded->GetDefaultScreenOrientation(), 3);
    EXPECT_FALSE(loaded->GetUseOSAutorotation());
    EXPECT_FALSE(loaded->m_SupportedAspectRatios.m_5_4);
    EXPECT_TRUE(loaded->m_SupportedAspectRatios.m_16_9);
    EXPECT_EQ(loaded->m_XboxSpeechDB, 0xDEADBEEFu);
    // The file refers to the cursor by its path ID, 2. After loading, the reference must hold the
    // instance ID that the persistent manager gives to that path ID, whatever ID the source object
    // had.
    const int cursorID = GetPersistentManager().InstanceIDForPathAndPathID("mainData", 2);
    EXPECT_EQ(loaded->GetDefaultCursorID(), cursorID);
    // Loaded in mode 1 with a device: the cursor was set.
    EXPECT_EQ(services.cursorCalls, 1);
    EXPECT_EQ(services.cursorID, cursorID);
    EXPECT_EQ(services.cursorHotspot, Vector2f(2.5f, -1.0f));
    EXPECT_EQ(log.Count(), 0u);

    // PostInitializeClass is static and finds the settings through the manager context, so they
    // must be registered before it is called. It then sets the cursor a second time.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, loaded);
    EXPECT_EQ(GetPlayerSettingsPtr(), loaded);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(services.cursorCalls, 2);
    services.hasDevice = false;
    // With no graphics device the after-load step skips the cursor, so the count stays at 2.
    loaded->OnAfterLoad(1);
    EXPECT_EQ(services.cursorCalls, 2);
    DestroyAllObjects();
    ReleasePersistentManager();
}

TEST_F(SettingsTest, QualitySettingsBuiltinLevels)
{
    QualitySettings* settings = Create<QualitySettings>();
    // A newly created object has no levels. Reset supplies the six built-in ones and selects index
    // 3, "Good".
    EXPECT_TRUE(settings->m_QualitySettings.empty());
    settings->Reset();
    ASSERT_EQ(settings->m_QualitySettings.size(), 6u);
    EXPECT_EQ(settings->GetCurrentIndex(), 3);
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    const float distances[] = {15, 20, 20, 40, 70, 150};
    const int budgets[] = {4, 16, 64, 256, 1024, 4096};
    const float biases[] = {0.3f, 0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    const int cascades[] = {1, 1, 1, 2, 2, 4};
    const int antiAliasing[] = {0, 0, 0, 0, 2, 2};
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = settings->m_QualitySettings[size_t(i)];
        EXPECT_EQ(level.name, names[i]);
        EXPECT_EQ(level.shadowDistance, distances[i]);
        EXPECT_EQ(level.particleRaycastBudget, budgets[i]);
        EXPECT_EQ(level.lodBias, biases[i]);
        EXPECT_EQ(level.shadowCascades, cascades[i]);
        EXPECT_EQ(level.antiAliasing, antiAliasing[i]);
        // The expected light counts are 0, 0, 1, 2, 3, 4: the two lowest levels both have none,
        // and each level after that adds one.
        EXPECT_EQ(level.pixelLightCount, i == 0 ? 0 : i - 1);
    }
    EXPECT_EQ(settings->m_QualitySettings[0].textureQuality, 1);
    EXPECT_TRUE(settings->m_QualitySettings[3].softVegetation);
    EXPECT_FALSE(settings->m_QualitySettings[3].softParticles);
    // Checking the built-in levels changes nothing.
    std::vector<uint8_t> before = StoredForm(*settings);
    settings->CheckConsistency();
    EXPECT_EQ(StoredForm(*settings), before);
}

TEST_F(SettingsTest, QualitySettingsConsistencyRules)
{
    QualitySettings* settings = Create<QualitySettings>();
    // The level list is still empty here, so index 4 points at nothing. The check adds a single
    // level named "Good" and pulls the index back to 0, which keeps the current index valid for
    // later lookups.
    settings->m_CurrentQuality = 4;
    settings->CheckConsistency();
    ASSERT_EQ(settings->m_QualitySettings.size(), 1u);
    EXPECT_EQ(settings->m_QualitySettings[0].name, "Good");
    EXPECT_EQ(settings->GetCurrentIndex(), 0);

    struct Case
    {
        int cascades, expectedCascades, aa, expectedAA, weights, expectedWeights;
    };
    // Each value is rounded down to the nearest one allowed, and anything below the range goes to
    // the lowest. Cascades and blend weights allow 1, 2 and 4, so 3 becomes 2 and 9 becomes 4.
    // Anti-aliasing allows 0, 2, 4 and 8, so 6 becomes 4, 1 becomes 0 and 100 becomes 8.
    const Case cases[] = {{3, 2, 6, 4, 3, 2}, {0, 1, 1, 0, 0, 1},   {9, 4, 3, 2, 7, 4},
                          {4, 4, 8, 8, 4, 4}, {2, 2, 100, 8, 1, 1}, {-3, 1, -5, 0, 2, 2}};
    for (const Case& c : cases)
    {
        QualitySetting& level = settings->m_QualitySettings[0];
        level.shadowCascades = c.cascades;
        level.antiAliasing = c.aa;
        level.blendWeights = c.weights;
        settings->CheckConsistency();
        EXPECT_EQ(level.shadowCascades, c.expectedCascades);
        EXPECT_EQ(level.antiAliasing, c.expectedAA);
        EXPECT_EQ(level.blendWeights, c.expectedWeights);
    }

    // This reference is used across several checks, so CheckConsistency has to correct a non-empty
    // list in place. Rebuilding the list would leave the reference dangling.
    QualitySetting& level = settings->m_QualitySettings[0];
    level.pixelLightCount = -2;
    level.shadows = 5;
    level.shadowResolution = 4;
    level.shadowProjection = -1;
    level.shadowDistance = -3.0f;
    level.textureQuality = 11;
    level.anisotropicTextures = 4;
    level.vSyncCount = 3;
    level.lodBias = -1.0f;
    level.maximumLODLevel = 8;
    level.particleRaycastBudget = -7;
    settings->CheckConsistency();
    EXPECT_EQ(level.pixelLightCount, 0);
    EXPECT_EQ(level.shadows, 2);
    EXPECT_EQ(level.shadowResolution, 3);
    EXPECT_EQ(level.shadowProjection, 0);
    EXPECT_EQ(level.shadowDistance, 0.0f);
    EXPECT_EQ(level.textureQuality, 10);
    EXPECT_EQ(level.anisotropicTextures, 3);
    EXPECT_EQ(level.vSyncCount, 2);
    EXPECT_EQ(level.lodBias, 0.0f);
    EXPECT_EQ(level.maximumLODLevel, 7);
    // The raycast budget is not clamped, so a negative value stays as it was set.
    EXPECT_EQ(level.particleRaycastBudget, -7);
    // NaN compares false with everything, so a plain "less than zero" test would let it through.
    // The check must still turn it into 0.
    level.lodBias = std::nanf("");
    settings->CheckConsistency();
    EXPECT_EQ(level.lodBias, 0.0f);
}

TEST_F(SettingsTest, QualityPreferenceChoosesTheLevelOnLoad)
{
    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    struct Case
    {
        bool set;
        int preference;
        int expected;
    };
    // A preference is clamped to the six levels: 17 becomes 5 and -3 becomes 0. With no preference
    // the stored level 2 remains, and a preference of 1 replaces it.
    const Case cases[] = {{true, 17, 5}, {true, -3, 0}, {false, 0, 2}, {true, 1, 1}};
    for (const Case& c : cases)
    {
        PlayerPrefs::DeleteAll();
        if (c.set)
            PlayerPrefs::SetInt(QualitySettings::kPreferenceKey, c.preference);
        // The previous round's load overwrote the index, so the stored level is put back to 2
        // before each case.
        settings->m_CurrentQuality = 2;
        settings->OnAfterLoad(1);
        EXPECT_EQ(settings->GetCurrentIndex(), c.expected) << c.preference;
    }
    // Read, never written.
    PlayerPrefs::DeleteAll();
    settings->OnAfterLoad(1);
    EXPECT_FALSE(PlayerPrefs::HasKey(QualitySettings::kPreferenceKey));
    // A value of another type is not an integer preference: the stored level stays.
    PlayerPrefs::SetString(QualitySettings::kPreferenceKey, "5");
    // The stored level differs from the digit in the string, so parsing "5" as a number would show
    // up as index 5.
    settings->m_CurrentQuality = 1;
    settings->OnAfterLoad(1);
    EXPECT_EQ(settings->GetCurrentIndex(), 1);
}

TEST_F(SettingsTest, CorruptPreferencesFileKeepsTheStoredLevel)
{
    PlayerPrefs::SetStorePath("");
    const std::string store = folder / "damaged.bin";
    const char junk[] = "not a preferences file";
    // The junk is on disk before the store path points to it, so the store finds the damaged file
    // whenever it first reads. The size includes the string's terminating zero.
    ASSERT_TRUE(WriteBytesToFile(junk, int(sizeof(junk)), store.c_str()));
    PlayerPrefs::SetStorePath(store.c_str());
    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    settings->m_CurrentQuality = 4;
    settings->OnAfterLoad(1);
    EXPECT_EQ(settings->GetCurrentIndex(), 4);
    ASSERT_EQ(log.Count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the given text. Whatever follows that text is left open.
    EXPECT_EQ(log.Messages()[0].rfind("Preferences file " + store + " is damaged", 0), 0u)
        << log.Messages()[0];
}

TEST_F(SettingsTest, ApplyingSettings)
{
    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    settings->m_CurrentQuality = 5;
    // The starting limit differs from the 0 that level 5 wants, so the first apply has to change
    // it and reload. The second apply finds it already right and must not reload again.
    services.textureLimit = 1;
    settings->ApplySettings(-1, false);
    EXPECT_EQ(services.anisotropic, 2);
    EXPECT_EQ(services.textureLimit, 0);
    EXPECT_EQ(services.reloads, 1);
    EXPECT_EQ(services.lodBias, 2.0f);
    EXPECT_TRUE(services.resolutions.empty());
    settings->ApplySettings(-1, false);
    EXPECT_EQ(services.reloads, 1);

    // Stripped LOD levels raise the maximum in play mode.
    settings->m_StrippedMaximumLODLevel = 2;
    settings->m_QualitySettings[5].maximumLODLevel = 1;
    settings->ApplySettings(-1, false);
    EXPECT_EQ(services.maximumLOD, 2);

    // Without a LOD group manager the LOD values are left alone.
    services.hasLOD = false;
    // A marker that none of the built-in levels uses, so any write to the LOD bias would be
    // noticed.
    services.lodBias = 9.0f;
    settings->ApplySettings(-1, false);
    EXPECT_EQ(services.lodBias, 9.0f);

    // Changing from a level with other anti-aliasing re-applies the screen mode: pending requests win.
    services.requested.width = 2048;
    // The first argument is the index of the level being left. Level 3 has anti-aliasing 0 and the
    // current level 5 has 2, so one resolution request is made. Its width, 2048, comes from the
    // pending request, and its height and refresh rate come from the current mode.
    settings->ApplySettings(3, true);
    ASSERT_EQ(services.resolutions.size(), 1u);
    EXPECT_EQ(services.resolutions[0].width, 2048);
    EXPECT_EQ(services.resolutions[0].height, 640);
    EXPECT_EQ(services.resolutions[0].refreshRate, 60);
    // Levels 4 and 5 both use anti-aliasing 2, so nothing needs to be re-applied and the request
    // count stays at 1.
    settings->ApplySettings(4, true);
    EXPECT_EQ(services.resolutions.size(), 1u);
}

TEST_F(SettingsTest, RunTimeChangesOfTheCurrentLevel)
{
    QualitySettings* settings = Create<QualitySettings>();
    settings->Reset();
    // The static getter reads the current level through the manager context, so the object has to
    // be registered before the getter can see its changes.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
    settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(QualitySettings::GetShadowDistance(), 0.0f);
    settings->SetShadowDistance(55.5f);
    EXPECT_EQ(QualitySettings::GetShadowDistance(), 55.5f);

    // Reset selects level 3, whose anti-aliasing is already 0, so setting 0 again requests
    // nothing. The 3 below is rounded down to 2, which is a real change and makes one request.
    settings->SetAntiAliasing(0);
    EXPECT_TRUE(services.resolutions.empty());
    settings->SetAntiAliasing(3);
    EXPECT_EQ(settings->GetCurrent().antiAliasing, 2);
    EXPECT_EQ(services.resolutions.size(), 1u);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    // The object still holds 55.5, but with no manager registered the getter falls back to 0.
    EXPECT_EQ(QualitySettings::GetShadowDistance(), 0.0f);
}

TEST_F(SettingsTest, QualitySettingsRoundTripThroughAFile)
{
    CreatePersistentManager();
    QualitySettings* source = Create<QualitySettings>();
    source->Reset();
    source->m_QualitySettings[2].name = "Custom";
    source->m_QualitySettings[2].lodBias = 0.55f;
    source->m_QualitySettings[2].softVegetation = true;
    source->m_CurrentQuality = 2;
    source->m_StrippedMaximumLODLevel = 1;
    SerializedFileWriter writer;
    writer.AddObject(11, *source);
    ASSERT_TRUE(writer.WriteToFile((folder / "mainData").c_str()));
    DestroyAllObjects();

    // The preference is set after the file is written and before the load, and it differs from the
    // stored index 2. The index read back therefore shows which of the two won.
    PlayerPrefs::SetInt(QualitySettings::kPreferenceKey, 4);
    QualitySettings* loaded = PPtr<QualitySettings>::FromInstanceID(
                                  GetPersistentManager().InstanceIDForPathAndPathID("mainData", 11))
                                  .Get();
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->m_QualitySettings.size(), 6u);
    EXPECT_EQ(loaded->m_QualitySettings[2].name, "Custom");
    EXPECT_EQ(loaded->m_QualitySettings[2].lodBias, 0.55f);
    EXPECT_TRUE(loaded->m_QualitySettings[2].softVegetation);
    EXPECT_EQ(loaded->m_StrippedMaximumLODLevel, 1);
    // The after-load step took the preference and applied level 4.
    EXPECT_EQ(loaded->GetCurrentIndex(), 4);
    // 1.5 is the bias of built-in level 4. The stored level 2 would have given 0.55, so this shows
    // that the preference was taken before the settings were applied.
    EXPECT_EQ(services.lodBias, 1.5f);
    EXPECT_EQ(log.Count(), 0u);
    DestroyAllObjects();
    ReleasePersistentManager();
}
} // namespace

namespace
{
// Notes each reference it is shown with its meta flags, and returns the ID plus 100, so a test can
// tell that the new ID was written back into the object.
class RecordingIDFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back({instanceID, uint32_t(metaFlags)});
        return instanceID + 100;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

TEST_F(SettingsTest, TypeTreesNameTheStoredLayout)
{
    PlayerSettings* player = Create<PlayerSettings>();
    TypeTreeNode root;
    GenerateTypeTree(*player, root, kTransferNone);
    EXPECT_EQ(root.m_Name, "Base");
    EXPECT_EQ(root.m_Type, "PlayerSettings");
    EXPECT_EQ(root.m_Version, 3);
    ASSERT_EQ(root.m_Children.size(), 62u);
    EXPECT_EQ(root.m_Children.front().m_Name, "AndroidProfiler");
    // The alignment flag on the first switch matches its stored form, where one byte is padded to
    // 4.
    EXPECT_NE(root.m_Children.front().m_MetaFlag & kMetaAlignBytes, 0u);
    // Paths leave out the root and use the stored names, which differ from the C++ ones:
    // m_DefaultCursor is found as "defaultCursor". Renaming a stored name changes the layout even
    // if the member keeps its name.
    const TypeTreeNode* cursor = FindTypeTreeNodeByPath(root, "defaultCursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->m_Type, "PPtr<Texture2D>");
    ASSERT_NE(FindTypeTreeNodeByPath(root, "cursorHotspot.y"), nullptr);
    ASSERT_NE(FindTypeTreeNodeByPath(root, "m_SupportedAspectRatios.16:10"), nullptr);
    EXPECT_EQ(root.m_Children.back().m_Name, "metroEnableLowLatencyPresentationAPI");

    QualitySettings* quality = Create<QualitySettings>();
    quality->Reset();
    TypeTreeNode qualityRoot;
    GenerateTypeTree(*quality, qualityRoot, kTransferNone);
    EXPECT_EQ(qualityRoot.m_Type, "QualitySettings");
    EXPECT_EQ(qualityRoot.m_Version, 5);
    const TypeTreeNode* levels = FindTypeTreeNodeByPath(qualityRoot, "m_QualitySettings");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->m_MetaFlag & kMetaManagerSettings, uint32_t(kMetaManagerSettings));
    // The levels are stored as an array, so the path passes through "Array" to "data", the node
    // that describes one element. The element type has its own version, 2, separate from the 5 of
    // the whole settings object.
    const TypeTreeNode* element = FindTypeTreeNodeByPath(qualityRoot, "m_QualitySettings.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "QualitySetting");
    EXPECT_EQ(element->m_Version, 2);
    const TypeTreeNode* soft = FindTypeTreeNodeByPath(*element, "softVegetation");
    ASSERT_NE(soft, nullptr);
    // Comparing the masked value with the mask itself requires both bits, whereas a test for
    // non-zero would accept either one.
    EXPECT_EQ(soft->m_MetaFlag & 0x801u, 0x801u);
}

TEST_F(SettingsTest, ReferencePassVisitsOnlyTheCursor)
{
    PlayerSettings* player = Create<PlayerSettings>();
    player->m_DefaultCursor.instanceID = 42;
    player->m_TargetIOSGraphics = 9000;
    RecordingIDFunctor functor;
    RemapPPtrTransfer remap(kTransferNone, true);
    remap.SetGenerateIDFunctor(&functor);
    player->VirtualTransferRemapPPtrs(remap);
    ASSERT_EQ(functor.seen.size(), 1u);
    EXPECT_EQ(functor.seen[0].first, 42);
    // 42 + 100 = 142: the ID returned by the functor has replaced the old one in the object.
    EXPECT_EQ(player->m_DefaultCursor.instanceID, 142);
    // The migrations run in the reference pass too.
    EXPECT_EQ(player->m_TargetIOSGraphics, 4);

    QualitySettings* quality = Create<QualitySettings>();
    quality->Reset();
    RecordingIDFunctor none;
    RemapPPtrTransfer qualityRemap(kTransferNone, true);
    qualityRemap.SetGenerateIDFunctor(&none);
    quality->VirtualTransferRemapPPtrs(qualityRemap);
    // The quality settings hold no object references, so the functor must not be called even with
    // all six levels filled in.
    EXPECT_TRUE(none.seen.empty());
    EXPECT_EQ(qualityRemap.GetMetaFlagDepth(), 1u);
}

TEST_F(SettingsTest, FormerScreenSizeFieldNamesAreRegistered)
{
    // The table has to exist before InitializeClass adds the former names to it. It is global, so
    // the test destroys it again at the end.
    CreateFieldNameConversionTable();
    PlayerSettings::InitializeClass();
    const FieldNameConversionTable::FormerNames* former =
        GetFieldNameConversionTable()->Find("PlayerSettings", "defaultScreenWidthWeb");
    ASSERT_NE(former, nullptr);
    // The lookup goes by class and current field name, and the result holds the names the field
    // used to have.
    EXPECT_EQ(former->count("defaultWebScreenWidth"), 1u);
    EXPECT_NE(GetFieldNameConversionTable()->Find("PlayerSettings", "defaultScreenHeightWeb"), nullptr);
    DestroyFieldNameConversionTable();
}
} // namespace
