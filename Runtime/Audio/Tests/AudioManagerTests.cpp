/*
 * Checks the audio manager's stored settings, its set-up of the kit, and its behaviour on reload,
 * pause and device change. Most tests hand MakeManager a lambda that fills in the settings before
 * the kit is set up, then compare recorded kit calls, captured log lines or state read back from
 * the kit. The test hooks are shared state: failures, driver data and recording have to be
 * arranged before the manager is made, and tests that loop over rows reset them at each turn. Such
 * loops also clear the context slot and destroy the manager before the next one is made.
 */
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Memory/LabelStatistics.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"

namespace
{
using audiotest::AudioEngineTest;
using audiotest::TakeRecordedNames;

constexpr const char* kGroupNames[] = {"FX_IgnoreVol", "FX_UseVol", "NoFX_IgnoreVol", "NoFX_UseVol"};

// Gives an empty string for a null group or a failed query, so a comparison with an expected name
// fails cleanly instead of crashing the test.
std::string GroupName(AudioKit::ChannelGroup* group)
{
    char name[64] = {};
    if (group == nullptr || group->getName(name, sizeof(name)) != AudioKit::kOk)
        return "";
    return name;
}

// Writes the manager for a chosen build target, which WriteStoredForm does not let the caller
// pick. The transfer is ended before the bytes are taken from the cache.
std::vector<uint8_t> WriteManager(AudioManager& manager, int32_t target)
{
    serialize_test::VectorCacheWriter cache(256);
    BinaryWriteTransfer transfer;
    transfer.BeginTransfer(cache, kTransferNone, target);
    manager.VirtualTransferWrite(transfer);
    transfer.EndTransfer();
    return cache.bytes;
}

using AudioManagerTest = AudioEngineTest;

TEST_F(AudioManagerTest, StoredSettingsHaveTheirDefaultsAndRoundTrip)
{
    AudioManager* manager = MakeManager();
    EXPECT_EQ(manager->GetVolume(), 1.0f);
    EXPECT_EQ(manager->GetRolloffScale(), 1.0f);
    EXPECT_EQ(manager->GetSpeedOfSound(), 347.0f);
    EXPECT_EQ(manager->GetDopplerFactor(), 1.0f);
    EXPECT_EQ(manager->GetSpeakerMode(), 2);
    EXPECT_EQ(manager->GetDSPBufferSize(), 0);
    EXPECT_FALSE(manager->IsAudioDisabled());

    // The values written differ from the defaults, so a field that was not read back would show.
    // The speed of sound is left alone and has to come back as 347.
    manager->SetVolume(0.25f);
    manager->SetRolloffScale(2.0f);
    manager->SetDopplerFactor(3.0f);
    manager->SetSpeakerMode(1);
    manager->SetDSPBufferSize(512);
    manager->SetDisableAudio(true);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*manager);
    // Six 4-byte values and the bool's one byte, with no alignment after it.
    ASSERT_EQ(bytes.size(), 25u);

    // A second, plain object reads the bytes; it is owned by this test and destroyed below. The
    // reader must consume all 25 bytes, no more and no fewer.
    auto* loaded = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(objectmodeltest::ReadStoredForm(*loaded, bytes), 25u);
    EXPECT_EQ(loaded->GetVolume(), 0.25f);
    EXPECT_EQ(loaded->GetRolloffScale(), 2.0f);
    EXPECT_EQ(loaded->GetSpeedOfSound(), 347.0f);
    EXPECT_EQ(loaded->GetDopplerFactor(), 3.0f);
    EXPECT_EQ(loaded->GetSpeakerMode(), 1);
    EXPECT_EQ(loaded->GetDSPBufferSize(), 512);
    EXPECT_TRUE(loaded->IsAudioDisabled());
    DestroySingleObject(loaded);

    TypeTreeNode root;
    // The type tree is checked by name and order. Some names are member names and others contain
    // spaces, and both belong to the stored format, so renaming one changes it.
    TypeTreeBuildTransfer tree(root, kTransferNone, manager, sizeof(AudioManager));
    manager->VirtualTransferTypeTree(tree);
    const char* const fields[] = {"m_Volume",       "Rolloff Scale",        "m_SpeedOfSound",
                                  "Doppler Factor", "Default Speaker Mode", "m_DSPBufferSize",
                                  "m_DisableAudio"};
    // Has to be fatal: the loop below indexes the array of names once for each child.
    ASSERT_EQ(root.m_Children.size(), std::size(fields));
    size_t index = 0;
    for (const TypeTreeNode& child : root.m_Children)
        EXPECT_EQ(std::string(child.m_Name.c_str()), fields[index++]);
    // Tests this one bit of the first field; other flags may be set beside it.
    EXPECT_EQ(root.m_Children.front().m_MetaFlag & 2048u, 2048u);
}

TEST_F(AudioManagerTest, WritesForTargets18And20LeaveOutTheMiddleFields)
{
    AudioManager* manager = MakeManager([](AudioManager& m) { m.SetVolume(0.5f); });
    struct Row
    {
        int32_t target;
        size_t size;
    };
    // 9 bytes are two four-byte values and the bool, so four values, 16 bytes, are left out.
    // Target 19 sits between the two short ones and still writes everything, so the targets are
    // matched one by one and not as a range.
    for (const Row& row : {Row{18, 9u}, Row{20, 9u}, Row{19, 25u}, Row{kBuildTargetRunningPlatform, 25u}})
    {
        const std::vector<uint8_t> bytes = WriteManager(*manager, row.target);
        ASSERT_EQ(bytes.size(), row.size) << row.target;
        float volume = 0.0f;
        // The volume is the first field in both forms, so it can be read from offset 0 whatever
        // the target.
        std::memcpy(&volume, bytes.data(), 4);
        EXPECT_EQ(volume, 0.5f);
    }
}

TEST_F(AudioManagerTest, SetUpRunsItsStepsInOrderAndBuildsTheGroupTree)
{
    // Recording starts before the manager is made, because the whole set-up runs inside
    // MakeManager.
    AudioKit::TestHooks::SetRecording(true);
    AudioManager* manager = MakeManager([](AudioManager& m) { m.SetVolume(0.5f); });
    const std::vector<std::string> names = TakeRecordedNames();
    AudioKit::TestHooks::SetRecording(false);
    // The full sequence is compared, so an added, dropped or moved call fails. Setting the buffer
    // size and the output do not appear: the stored buffer size is 0, a driver is present and
    // audio is not disabled.
    const std::vector<std::string> expected = {"Memory_Initialize",
                                               "System_Create",
                                               "System::setDebugLevel",
                                               "System::getNumDrivers",
                                               "System::getDriver",
                                               "System::getDriverCaps",
                                               "System::setSpeakerMode",
                                               "System::init",
                                               "System::setStreamBufferSize",
                                               "System::setCallback",
                                               "System::set3DRolloffCallback",
                                               "System::getMasterChannelGroup",
                                               "System::createChannelGroup",
                                               "System::createChannelGroup",
                                               "System::createChannelGroup",
                                               "System::createChannelGroup",
                                               "ChannelGroup::addGroup",
                                               "ChannelGroup::addGroup",
                                               "ChannelGroup::addGroup",
                                               "ChannelGroup::addGroup",
                                               "ChannelGroup::setVolume",
                                               "ChannelGroup::setVolume",
                                               "System::set3DSettings"};
    EXPECT_EQ(names, expected);

    ASSERT_TRUE(manager->IsKitInitialized());
    EXPECT_EQ(GroupName(manager->GetFXIgnoreVolGroup()), "FX_IgnoreVol");
    EXPECT_EQ(GroupName(manager->GetFXUseVolGroup()), "FX_UseVol");
    EXPECT_EQ(GroupName(manager->GetNoFXIgnoreVolGroup()), "NoFX_IgnoreVol");
    EXPECT_EQ(GroupName(manager->GetNoFXUseVolGroup()), "NoFX_UseVol");
    struct Parent
    {
        AudioKit::ChannelGroup* group;
        AudioKit::ChannelGroup* parent;
    };
    // Each group that follows the volume hangs under the ignoring one of its kind, and the two
    // ignoring ones hang under the master. What is applied to an ignoring group is thus heard on
    // both.
    for (const Parent& row : {Parent{manager->GetFXIgnoreVolGroup(), manager->GetMasterGroup()},
                              Parent{manager->GetFXUseVolGroup(), manager->GetFXIgnoreVolGroup()},
                              Parent{manager->GetNoFXIgnoreVolGroup(), manager->GetMasterGroup()},
                              Parent{manager->GetNoFXUseVolGroup(), manager->GetNoFXIgnoreVolGroup()}})
    {
        AudioKit::ChannelGroup* parent = nullptr;
        ASSERT_EQ(row.group->getParentGroup(&parent), AudioKit::kOk);
        EXPECT_EQ(parent, row.parent) << GroupName(row.group);
    }
    float volume = 0.0f;
    // Only the two groups that follow the volume receive the 0.5. The ignoring parent stays at 1,
    // otherwise its child would be turned down twice, to 0.25.
    manager->GetFXUseVolGroup()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    manager->GetNoFXUseVolGroup()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    manager->GetFXIgnoreVolGroup()->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    float doppler = 0.0f, distance = 0.0f, rolloff = 0.0f;
    manager->GetKitSystem()->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(doppler, 1.0f);
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 1.0f);
}

// One row per failing kit operation: its log line and what exists afterwards.
TEST_F(AudioManagerTest, EachFailingSetUpStepLogsItsPrefixAndKeepsWhatWasMade)
{
    struct Row
    {
        const char* operation;
        // How many calls in a row must fail before the step itself gives up.
        int failures;
        const char* prefix;
        bool disableAudio;
        int bufferSize;
        // The last four flags say what exists after the failure. Nothing made by an earlier step
        // is taken back, so reading down the rows they only turn from false to true.
        bool system;
        bool initialized;
        bool master;
        bool groups;
    };
    // Some rows need help to reach their step. The speaker mode must fail twice, since the first
    // failure falls back to stereo. The output is set here only because audio is disabled, and the
    // buffer size only because it is not 0.
    const Row rows[] = {
        {"System_Create", 1, "FMOD failed to initialize ... ", false, 0, false, false, false, false},
        {"System::getNumDrivers", 1, "FMOD failed to get number of drivers ... ", false, 0, true, false,
         false, false},
        {"System::setOutput", 1, "FMOD failed to initialize nosound device ... ", true, 0, true, false, false,
         false},
        {"System::getDriver", 1, "FMOD failed to get driver capabilities ... ", false, 0, true, false, false,
         false},
        {"System::getDriverCaps", 1, "FMOD failed to get driver capabilities ... ", false, 0, true, false,
         false, false},
        {"System::setSpeakerMode", 2, "FMOD failed to set speaker mode ... ", false, 0, true, false, false,
         false},
        {"System::setDSPBufferSize", 1, "FMOD failed to set DSP Buffer size ... ", false, 1024, true, false,
         false, false},
        {"System::init", 1, "FMOD failed to initialize ... ", false, 0, true, false, false, false},
        {"System::setStreamBufferSize", 1, "FMOD failed to initialize ... ", false, 0, true, true, false,
         false},
        {"System::setCallback", 1, "FMOD failed to setup system callbacks ... ", false, 0, true, true, false,
         false},
        {"System::set3DRolloffCallback", 1, "FMOD failed to setup channel callbacks ... ", false, 0, true,
         true, false, false},
        {"System::getMasterChannelGroup", 1, "FMOD failed to setup channel groups ... ", false, 0, true, true,
         false, false},
        {"System::createChannelGroup", 1, "FMOD failed to setup channel groups ... ", false, 0, true, true,
         true, false},
        {"ChannelGroup::addGroup", 1, "FMOD failed to setup channel groups ... ", false, 0, true, true, true,
         true},
    };
    const std::string kitText = KitErrorText(AudioKit::kErrMemory);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.operation);
        // Hooks are reset first and failures queued afterwards; the other way round, the reset
        // would drop them.
        AudioKit::TestHooks::Reset();
        for (int i = 0; i < row.failures; ++i)
            AudioKit::TestHooks::FailNext(row.operation, AudioKit::kErrMemory);
        ScopedLogCapture log;
        AudioManager* manager = MakeManager(
            [&](AudioManager& m)
            {
                m.SetDisableAudio(row.disableAudio);
                m.SetDSPBufferSize(row.bufferSize);
            });
        const std::vector<std::string> texts = log.Texts();
        // The double failure logs the fallback message first and the step's own error second,
        // which is why the prefix is looked for in the last line.
        const size_t expectedLines = row.failures == 2 ? 2u : 1u;
        ASSERT_EQ(texts.size(), expectedLines);
        if (row.failures == 2)
        {
            EXPECT_NE(
                texts[0].find("FMOD could not set speaker mode to the one specified in the project settings. "
                              "Falling back to stereo."),
                std::string::npos);
        }
        EXPECT_NE(texts.back().find(row.prefix + kitText), std::string::npos) << texts.back();
        EXPECT_EQ(manager->GetLastErrorCode(), AudioKit::kErrMemory);
        EXPECT_EQ(std::string(manager->GetLastErrorText().c_str()), kitText);
        EXPECT_EQ(manager->GetKitSystem() != nullptr, row.system);
        EXPECT_EQ(manager->IsKitInitialized(), row.initialized);
        EXPECT_EQ(manager->GetMasterGroup() != nullptr, row.master);
        EXPECT_EQ(manager->GetFXIgnoreVolGroup() != nullptr, row.groups);
        // Set-up is tried again only while there is no kit system.
        log.Clear();
        // The queued failures are used up by now. In the System_Create row this call creates the
        // system; in the other rows it was there already, so the check holds for each row.
        manager->OnAfterLoad(0);
        EXPECT_EQ(manager->GetKitSystem() != nullptr, true);
        // The slot is cleared before the object goes, so the context does not keep a pointer to a
        // destroyed manager when the next row makes its own.
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(manager);
    }
}

TEST_F(AudioManagerTest, SpeakerModeFollowsTheDriverOnlyWhenItIsLower)
{
    struct Row
    {
        int project;
        int driver;
        bool acceptAny;
        // Can differ from the project's value in two ways: the driver's mode is lower, or the kit
        // refuses and stereo is used.
        int asked; // the kit's mode afterwards
        bool fallback;
    };
    const Row rows[] = {
        {6, 2, false, 2, false}, // a stereo driver: the driver's mode
        {7, 2, true, 7, false},  // 7 is asked whatever the driver reports
        {6, 6, false, 2, true},  // the kit refuses 6: stereo, with the message
        {1, 2, false, 1, false}, // the project's mode when it is the lower
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.project);
        AudioKit::TestHooks::Reset();
        // The driver's mode is read during set-up, so it has to be in place before the manager is
        // made.
        AudioKit::TestHooks::SetDriverSpeakerMode(row.driver);
        AudioKit::TestHooks::AcceptAnySpeakerMode(row.acceptAny);
        ScopedLogCapture log;
        AudioManager* manager = MakeManager([&](AudioManager& m) { m.SetSpeakerMode(row.project); });
        int mode = 0;
        ASSERT_EQ(manager->GetKitSystem()->getSpeakerMode(&mode), AudioKit::kOk);
        EXPECT_EQ(mode, row.asked);
        // Taking the driver's lower mode is silent; only a refusal by the kit logs. In the first
        // and third rows the kit ends at 2 either way, and the log is what tells them apart.
        EXPECT_EQ(audiotest::AnyTextContains(log, "Falling back to stereo."), row.fallback);
        EXPECT_EQ(log.Count(), row.fallback ? 1u : 0u);
        // The project's value is the active mode, so the next settings check does not reload.
        EXPECT_EQ(manager->GetActiveSpeakerMode(), row.project);
        // The driver's mode is kept beside the project's. In the first row the active mode is 6
        // and the driver's 2, although the kit itself runs at 2.
        EXPECT_EQ(manager->GetDriverSpeakerMode(), row.driver);
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(manager);
    }
}

TEST_F(AudioManagerTest, BufferSizeZeroKeepsTheKitsAndOthersAreHandedOver)
{
    struct Row
    {
        int setting;
        bool called;
        unsigned length;
        bool error;
    };
    // 0 means that the kit is not asked at all. -1 is not treated like 0: it is handed over and
    // refused, and the length stays at the kit's default.
    for (const Row& row :
         {Row{0, false, AudioKit::kDefaultDSPBufferLength, false}, Row{1024, true, 1024, false},
          Row{512, true, 512, false}, Row{-1, true, AudioKit::kDefaultDSPBufferLength, true}})
    {
        SCOPED_TRACE(row.setting);
        AudioKit::TestHooks::Reset();
        AudioKit::TestHooks::SetRecording(true);
        ScopedLogCapture log;
        AudioManager* manager = MakeManager([&](AudioManager& m) { m.SetDSPBufferSize(row.setting); });
        std::vector<std::string> lines;
        // Whole lines are taken, since the arguments are checked below and not just the call's
        // name.
        TakeRecordedNames(&lines);
        AudioKit::TestHooks::SetRecording(false);
        bool called = false;
        for (const std::string& line : lines)
            if (line.rfind("System::setDSPBufferSize(", 0) == 0)
            {
                called = true;
                // For a positive setting the line must start like "System::setDSPBufferSize(1024,
                // 4)". For -1 only the fact of the call is checked, not how the value is printed.
                if (row.setting > 0)
                {
                    EXPECT_EQ(
                        line.rfind("System::setDSPBufferSize(" + std::to_string(row.setting) + ", 4)", 0), 0u)
                        << line;
                }
            }
        EXPECT_EQ(called, row.called);
        unsigned length = 0;
        int count = 0;
        manager->GetKitSystem()->getDSPBufferSize(&length, &count);
        EXPECT_EQ(length, row.length);
        EXPECT_EQ(count, AudioKit::kDefaultDSPBufferCount);
        // A negative length is refused by the kit: no sound, no crash.
        EXPECT_EQ(audiotest::AnyTextContains(log, "FMOD failed to set DSP Buffer size ... " +
                                                      std::string(KitErrorText(AudioKit::kErrInvalidParam))),
                  row.error);
        // A refused buffer size ends the set-up before the kit is initialized, while the system
        // object itself is still there to be queried above.
        EXPECT_EQ(manager->IsKitInitialized(), !row.error);
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(manager);
    }
}

TEST_F(AudioManagerTest, NoDriverOrDisabledAudioUsesTheNoSoundOutputWithoutAnError)
{
    for (bool disabled : {false, true})
    {
        SCOPED_TRACE(disabled);
        AudioKit::TestHooks::Reset();
        // Only one cause is arranged in each turn: no driver in the first, the disabled setting in
        // the second. Both have to end at the same output.
        if (!disabled)
            AudioKit::TestHooks::SetDriverCount(0);
        ScopedLogCapture log;
        AudioManager* manager = MakeManager([&](AudioManager& m) { m.SetDisableAudio(disabled); });
        // Starts at -1, so the comparison cannot pass on a value the kit did not write.
        int output = -1;
        ASSERT_EQ(manager->GetKitSystem()->getOutput(&output), AudioKit::kOk);
        EXPECT_EQ(output, AudioKit::kOutputNoSound);
        // The kit runs normally on the silent output, so code that uses the manager needs no
        // special case for a machine without sound.
        EXPECT_TRUE(manager->IsKitInitialized());
        EXPECT_EQ(log.Count(), 0u) << log.All();
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(manager);
    }
}

TEST_F(AudioManagerTest, NonFiniteSettingsReachTheKitAsTheyAreStored)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    AudioManager* manager = MakeManager(
        [&](AudioManager& m)
        {
            // Set before the kit starts, so the values go through the set-up and not through a
            // later change.
            m.SetVolume(nan);
            m.SetRolloffScale(nan);
        });
    ASSERT_TRUE(manager->IsKitInitialized());
    // The manager keeps the NaN as it is. It is the kit that turns it into something usable: the
    // group reads back a volume of 0.
    EXPECT_TRUE(std::isnan(manager->GetAppliedVolume()));
    float volume = 1.0f;
    manager->GetFXUseVolGroup()->getVolume(&volume);
    EXPECT_EQ(volume, 0.0f);
    float doppler = 0.0f, distance = 0.0f, rolloff = 1.0f;
    manager->GetKitSystem()->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_FALSE(std::isnan(rolloff));
}

TEST_F(AudioManagerTest, ReapplyingSettingsReloadsOnlyForAnotherSpeakerMode)
{
    AudioManager* manager = MakeManager();
    AudioKit::TestHooks::SetRecording(true);
    manager->SetVolume(0.75f);
    // The speaker mode is unchanged here, so the new volume goes straight to the existing groups
    // and the system is not closed.
    manager->ReapplyAudioSettings();
    std::vector<std::string> names = TakeRecordedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "System::close"), 0);
    float volume = 0.0f;
    manager->GetNoFXUseVolGroup()->getVolume(&volume);
    EXPECT_EQ(volume, 0.75f);

    manager->SetSpeakerMode(1);
    GetIAudio()->ReapplyAudioSettings();
    // The earlier take emptied the record, so these counts cover only the second call.
    names = TakeRecordedNames();
    AudioKit::TestHooks::SetRecording(false);
    ASSERT_EQ(std::count(names.begin(), names.end(), "System::close"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "System::init"), 1);
    // The reload closes and initializes the same system object and does not create another one.
    EXPECT_EQ(std::count(names.begin(), names.end(), "System_Create"), 0);
    EXPECT_EQ(manager->GetActiveSpeakerMode(), 1);
    // The groups are asked for again, since the reload builds new ones. The volume of 0.75 has
    // been applied to them as well.
    EXPECT_EQ(GroupName(manager->GetNoFXUseVolGroup()), "NoFX_UseVol");
    manager->GetNoFXUseVolGroup()->getVolume(&volume);
    EXPECT_EQ(volume, 0.75f);
}

TEST_F(AudioManagerTest, DSPTimeStandsStillDuringAPauseAndLeavesItOut)
{
    AudioManager* manager = MakeManager();
    Mix(*manager, 48000);
    const AudioManager::DSPTime before = manager->GetDSPTime();
    EXPECT_EQ(before.rate, 48000.0);
    // 48000 frames at 48 kHz are one second. Mixing goes in whole blocks, so the clock may run a
    // little past it; 0.03 s leaves 1440 frames for that.
    EXPECT_NEAR(before.seconds, 1.0, 0.03);

    GetIAudio()->SetPause(true);
    EXPECT_TRUE(manager->GetPause());
    Mix(*manager, 2 * 48000);
    // The kit keeps mixing during the pause and its own clock moves on by two seconds, yet the
    // reported time must be exactly the same.
    EXPECT_EQ(manager->GetDSPTime().seconds, before.seconds);
    GetIAudio()->SetPause(false);
    EXPECT_EQ(manager->GetDSPTime().seconds, before.seconds);
    // The paused ticks are the frames mixed, rounded up to whole blocks. With a block of 1024,
    // 96000 frames would take 94 blocks, or 96256 ticks.
    EXPECT_EQ(manager->GetPausedDSPTicks(),
              (2 * 48000 + audiokittest::kBlock - 1) / audiokittest::kBlock * uint64_t(audiokittest::kBlock));

    Mix(*manager, 48000);
    // Continues from the time before the pause: the two paused seconds are subtracted for good and
    // do not come back in a jump.
    EXPECT_NEAR(manager->GetDSPTime().seconds, before.seconds + 1.0, 0.03);
    // A second pause of the same state does nothing.
    manager->SetPause(false);
    EXPECT_FALSE(manager->GetPause());
}

TEST_F(AudioManagerTest, SoundsPlayedDuringThePauseStartPaused)
{
    AudioManager* manager = MakeManager();
    AudioClip* clip = MakeClip(audiotest::SquareWav(4800), AudioClip::kDecompressOnLoad);
    ASSERT_TRUE(clip->LoadSound());

    // The second argument asks for a channel that is not paused. Outside a pause that is what
    // comes back.
    AudioKit::Channel running = manager->PlaySound(clip->GetSound(), false);
    bool paused = true;
    ASSERT_EQ(running.getPaused(&paused), AudioKit::kOk);
    EXPECT_FALSE(paused);

    manager->SetPause(true);
    // The same request as before, but the manager's pause wins: the channel exists and is held, so
    // it does not sound before the pause ends.
    AudioKit::Channel during = manager->PlaySound(clip->GetSound(), false);
    ASSERT_TRUE(during);
    ASSERT_EQ(during.getPaused(&paused), AudioKit::kOk);
    EXPECT_TRUE(paused);

    // A failed play is recorded without a log.
    ScopedLogCapture log;
    // A failed play gives an empty channel, which tests false. The reason can be read from the
    // last error code, so callers have to look there and not in the log.
    AudioKit::TestHooks::FailNext("System::playSound", AudioKit::kErrNoFreeChannel);
    EXPECT_FALSE(manager->PlaySound(clip->GetSound(), false));
    EXPECT_EQ(manager->GetLastErrorCode(), AudioKit::kErrNoFreeChannel);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AudioManagerTest, ADeviceChangeThatFailsLogsTheKitText)
{
    AudioManager* manager = MakeManager();
    struct Row
    {
        int drivers;
        bool failSetDriver;
        bool logged;
    };
    // The second row queues a failure as well but has no driver, and then nothing is logged. The
    // third shows that a change that succeeds is silent.
    for (const Row& row : {Row{1, true, true}, Row{0, true, false}, Row{1, false, false}})
    {
        SCOPED_TRACE(row.drivers);
        AudioKit::TestHooks::SetDriverCount(row.drivers);
        if (row.failSetDriver)
            AudioKit::TestHooks::FailNext("System::setDriver", AudioKit::kErrOutputInit);
        // The change is only triggered here. The capture starts afterwards, so the line that is
        // counted comes from the manager's Update.
        AudioKit::TestHooks::TriggerDeviceChange(manager->GetKitSystem());
        ScopedLogCapture log;
        manager->Update();
        // Only the front part of the message is compared; the kit's error text is built in, so the
        // right error code has to be reported.
        const std::string expected =
            std::string("Default audio device was changed, but the audio system failed to "
                        "initialize it (") +
            KitErrorText(AudioKit::kErrOutputInit) +
            "). This may be because the audio device that Kavra was started on";
        EXPECT_EQ(audiotest::AnyTextContains(log, expected), row.logged) << log.All();
        EXPECT_EQ(log.Count(), row.logged ? 1u : 0u);
        // Drops a queued failure that was not used up, which would otherwise hit the next row.
        AudioKit::TestHooks::Reset();
    }
    // Other kinds are not handled.
    EXPECT_EQ(AudioManager::DeviceListCallback(manager->GetKitSystem(), 3, nullptr, nullptr), AudioKit::kOk);
}

TEST(AudioManagerPlatformData, SessionCategoryAndMixingFollowThePlayerSettings)
{
    struct Row
    {
        bool recording;
        bool overrideMusic;
        uint32_t category;
        unsigned char mixing;
    };
    // While recording, the category is 4 whatever the music setting; otherwise that setting
    // chooses between 1 and 2. The mixing byte depends on the music setting alone and is its
    // opposite.
    for (const Row& row :
         {Row{false, false, 1, 1}, Row{false, true, 2, 0}, Row{true, false, 4, 1}, Row{true, true, 4, 0}})
    {
        unsigned char data[8];
        // Filled with a pattern first, so a byte that the function does not write shows up in the
        // zero checks below.
        std::memset(data, 0xee, sizeof(data));
        AudioManager::BuildPlatformData(row.recording, row.overrideMusic, data);
        uint32_t category = 0;
        // Copied out and not read through a cast pointer, since a byte array need not be aligned
        // for a four-byte integer.
        std::memcpy(&category, data, 4);
        EXPECT_EQ(category, row.category);
        EXPECT_EQ(data[4], 0);
        EXPECT_EQ(data[5], row.mixing);
        EXPECT_EQ(data[6], 0);
        EXPECT_EQ(data[7], 0);
    }
}

TEST_F(AudioManagerTest, KitMemoryCarriesTheAudioKitLabels)
{
    // The kit's memory callbacks are installed only while no other system exists.
    AudioManager* manager = MakeManager();
    // Taken after the manager is made, so what the set-up itself allocated is already in the
    // baseline.
    const int64_t before = LabelStatistics::GetBytes(kMemFMODSample);
    AudioClip* clip = MakeClip(audiotest::SquareWav(48000), AudioClip::kDecompressOnLoad);
    ASSERT_TRUE(clip->LoadSound());
    // The decoded frames are float samples: at least four bytes a frame.
    EXPECT_GE(LabelStatistics::GetBytes(kMemFMODSample), before + 48000 * 4);
    EXPECT_GT(LabelStatistics::GetBytes(kMemFMOD), 0);
    clip->ReleaseSound();
    // The count is read only after an update has followed the release. It has to fall below the
    // level that the 192000 bytes of samples require, not return exactly to the baseline.
    manager->Update();
    EXPECT_LT(LabelStatistics::GetBytes(kMemFMODSample), before + 48000 * 4);
}
} // namespace
