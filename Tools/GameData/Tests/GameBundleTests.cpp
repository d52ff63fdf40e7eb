#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Race/Cameras/TracksideCameras.h"
#include "Game/Tests/Support/CarPrefabs.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Sound/EngineSoundLayer.h"
#include "Game/Vehicle/Sound/TyreSounds.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Tools/GameData/GameRaceScene.h"
#include "Game/Tests/Support/StadiumGeometry.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Tools/GameData/GameCar.h"
#include "Tools/GameData/Scripts/GameBundleScripts.h"
#include "Tools/GameData/GameShaders.h"
#include "Tools/GameData/GameTrack.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/SerializedFile/SerializedFile.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/ScriptManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Tools/GameData/GameBundle.h"
#include "Tools/SampleData/SampleData.h"

namespace
{
std::vector<char> ReadGameBundleBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the command with standard error dropped; answers its exit status (-1 when it did not exit) and
// sets output to its standard output.
int RunGameBundleCommand(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[512];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bundle the tool program writes, with the player's runtime metadata beside it.
void WriteGameBundleWithPrograms(const std::string& bundle)
{
    std::string output;
    ASSERT_EQ(RunGameBundleCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " " + bundle + "/Data", output), 0)
        << output;
    ASSERT_EQ(RunGameBundleCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --write-metadata " + bundle +
                                       "/Data/Managed",
                                   output),
              0)
        << output;
}

TEST(GameBundleFolder, AFolderThatCannotBeMadeIsReportedAndNothingIsStarted)
{
    TemporaryFolder folder;
    std::ofstream(folder / "occupied") << "a file where the folder would go";
    std::string error;
    EXPECT_FALSE(gamebundle::WriteGameDataFolder(folder / "occupied/Data", error));
    EXPECT_EQ(error, "cannot make " + (folder / "occupied/Data"));
    EXPECT_FALSE(Object::IsClassRegistered(ClassID::GameObject));
}

TEST(GameBundleProgram, TwoRunsWriteIdenticalBytesAndAMissingFolderArgumentIsRefused)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "First"));
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Second"));
    for (const std::string& name : gamebundle::GameFileNames())
    {
        const std::vector<char> first = ReadGameBundleBytes(folder / ("First/Data/" + name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadGameBundleBytes(folder / ("Second/Data/" + name))) << name;
    }
    std::string output;
    EXPECT_EQ(RunGameBundleCommand(KAVRA_GAME_DATA_PROGRAM, output), 1);
    EXPECT_EQ(RunGameBundleCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " ''", output), 1);
}

// The player runs the bundle headless from its boot level, whose launcher goes on to the race level, where
// the race controller loads the track and builds the car, to the frame bound and ends with status 0.
TEST(GameBundleProgram, ThePlayerRunsTheBundleHeadlessToItsFrameBound)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Bundle"));
    std::string output;
    // The leak check is on for the player: at the program's end the values only class-wide fields held
    // (the race car's curves among them) are finalised with the rest.
    const std::string command = "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0 " +
                                std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") +
                                " --api none --frames 240 --seed 7 --preferences " + folder.Path() +
                                " --home " + (folder / "Home");
    ASSERT_EQ(RunGameBundleCommand(command, output), 0) << output;
    EXPECT_NE(output.find("kavra-player: 240 frames, 2 levels loaded, "), std::string::npos) << output;
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    // The built-in resources are there: the start-up finds the built-in font.
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
}

// One row of the race probe's CSV: the time since the race level started, the body's position, the
// drivetrain's speed, rpm, gear and clutch, the race state, and what the race's listeners and the HUD show:
// the driver's steer, the body's yaw rate, the pedals pressed, the timer's lap, lap time and penalty, the
// gates passed, the lap, lap-time and notice texts, the laps and stops counted.
struct RaceRow
{
    int step = 0;
    float time = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f, kmh = 0.0f, rpm = 0.0f, clutch = 0.0f;
    int gear = 0, state = 0;
    int kinds[4] = {};
    float yawRate = 0.0f, lapTime = 0.0f, penalty = 0.0f;
    int pedals = 0, lap = 0, gates = 0, laps = 0, stops = 0;
    std::string lapLabel, timeLabel, notice;
    std::string countdown; // "step:text" while the countdown runs, "-1:" otherwise
    std::string digits;    // the tachometer's three digit sprites, '|' between
    float mapX = 0.0f, mapY = 0.0f, markerX = 0.0f, markerZ = 0.0f;
};

std::vector<std::string> SplitRaceFields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line)
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    return fields;
}

std::vector<RaceRow> ReadRaceRows(const std::string& path, std::string& header)
{
    std::ifstream in(path);
    std::getline(in, header);
    const std::vector<std::string> names = SplitRaceFields(header);
    const auto column = [&](const char* name)
    { return size_t(std::find(names.begin(), names.end(), name) - names.begin()); };
    std::vector<RaceRow> rows;
    std::string line;
    while (std::getline(in, line))
    {
        const std::vector<std::string> f = SplitRaceFields(line);
        if (f.size() != names.size())
            continue;
        const auto number = [&](const char* name) { return std::strtof(f[column(name)].c_str(), nullptr); };
        const auto integer = [&](const char* name) { return int(std::strtol(f[column(name)].c_str(), nullptr, 10)); };
        RaceRow r;
        r.step = integer("step");
        r.time = number("time");
        r.x = number("x");
        r.y = number("y");
        r.z = number("z");
        r.kmh = number("kmh");
        r.rpm = number("rpm");
        r.clutch = number("clutch");
        r.gear = integer("gear");
        r.state = integer("state");
        const char* kinds[4] = {"kindFL", "kindFR", "kindRL", "kindRR"};
        for (int i = 0; i < 4; ++i)
            r.kinds[i] = integer(kinds[i]);
        r.yawRate = number("yawRate");
        r.lapTime = number("lapTime");
        r.penalty = number("penalty");
        r.pedals = integer("pedals");
        r.lap = integer("lap");
        r.gates = integer("gates");
        r.laps = integer("laps");
        r.stops = integer("stops");
        r.lapLabel = f[column("lapLabel")];
        r.timeLabel = f[column("timeLabel")];
        r.notice = f[column("notice")];
        r.countdown = f[column("countdown")];
        r.digits = f[column("digits")];
        r.mapX = number("mapX");
        r.mapY = number("mapY");
        r.markerX = number("markerX");
        r.markerZ = number("markerZ");
        rows.push_back(r);
    }
    return rows;
}

// The digits of the tachometer's sprite names ("gauge_1|gauge_0|gauge_3" spells 103; an empty place none).
std::string TachometerNumber(const std::string& digits)
{
    std::string number;
    size_t start = 0;
    while (start <= digits.size())
    {
        size_t end = digits.find('|', start);
        if (end == std::string::npos)
            end = digits.size();
        if (end > start && std::isdigit(static_cast<unsigned char>(digits[end - 1])))
            number += digits[end - 1];
        start = end + 1;
    }
    return number;
}

// The summary lines of a player's output (each begins with the probe's prefix), in order.
std::string RaceSummaryOf(const std::string& output)
{
    std::string summary;
    size_t at = 0;
    while ((at = output.find(gamebundlescripts::kRaceSummaryPrefix, at)) != std::string::npos)
    {
        const size_t end = output.find('\n', at);
        summary += output.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
        at = end == std::string::npos ? output.size() : end;
    }
    return summary;
}

// The number after the summary line's key ("lap", "top speed", ...); NaN when the line is missing.
float RaceSummaryValue(const std::string& summary, const std::string& key)
{
    const std::string start = std::string(gamebundlescripts::kRaceSummaryPrefix) + key + " ";
    const size_t at = summary.find(start);
    if (at == std::string::npos)
        return std::nanf("");
    return std::strtof(summary.c_str() + at + start.size(), nullptr);
}

// The timer's text of a time in seconds: minutes, seconds and milliseconds.
std::string RaceClockText(float seconds)
{
    const int ms = int(std::lround(double(seconds) * 1000.0));
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d:%03d", ms / 60000, ms / 1000 % 60, ms % 1000);
    return text;
}

// The whole race, headless on the null device: the launcher takes the boot level to the race, the race
// controller loads the track and builds the default car on the grid, mode 1's rolling start holds the car at
// 100 km/h along the straight until go, the car laps under the script's finger on the HUD's accelerator (the
// probe steering it along the course), the race completes at the lap line, the car brakes to rest, the result
// notice shows the total and the race leaves for the results scene, which quits with status 0. Twice, in
// two processes: the probe files and the summaries are byte-identical, and the summary is the pinned one.
TEST(GameBundleRace, TheCarLapsFromTheRollingStartToTheResultsAlikeTwiceAndAsPinned)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Bundle"));
    std::string outputs[2];
    const auto race = [&](const std::string& name, std::string& output)
    {
        const std::string command =
            "KAVRA_RACE_CSV=" + (folder / (name + ".csv")) +
            " ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0 " +
            std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") + " --api none --frames 4000" +
            " --script " + KAVRA_SOURCE_DIR + "/Tools/GameData/RaceInput.script --preferences " +
            (folder / name) + " --home " + (folder / (name + "Home"));
        EXPECT_EQ(RunGameBundleCommand(command, output), 0) << output;
        EXPECT_NE(output.find(", 3 levels loaded, "), std::string::npos) << output;
        EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
        // The race left for the results scene (17), whose exit object quit.
        EXPECT_NE(output.find(std::string(gamebundlescripts::kRaceExitLine) + "Results\n"), std::string::npos)
            << output;
    };
    race("First", outputs[0]);
    race("Second", outputs[1]);
    const std::string csv = folder / "First.csv";
    const std::vector<char> firstBytes = ReadGameBundleBytes(csv);
    EXPECT_FALSE(firstBytes.empty());
    EXPECT_TRUE(firstBytes == ReadGameBundleBytes(folder / "Second.csv"));

    // The summary: alike twice, the pinned text, and every value in its band.
    const std::string summary = RaceSummaryOf(outputs[0]);
    EXPECT_EQ(summary, RaceSummaryOf(outputs[1]));
    const std::vector<char> pinned =
        ReadGameBundleBytes(std::string(KAVRA_SOURCE_DIR) + "/Tools/GameData/Tests/RaceSummary.expected");
    EXPECT_EQ(summary, std::string(pinned.begin(), pinned.end()));
    const float lap = RaceSummaryValue(summary, "lap"), total = RaceSummaryValue(summary, "total");
    const float penalties = RaceSummaryValue(summary, "penalties"), top = RaceSummaryValue(summary, "top speed");
    for (const char* key : {"lap", "total", "penalties", "top speed", "shifts", "finish frame", "results",
                            "final pose"})
        EXPECT_TRUE(std::isfinite(RaceSummaryValue(summary, key))) << key;
    EXPECT_EQ(summary.find("nan"), std::string::npos) << summary;
    EXPECT_GE(lap, 25.0f);
    EXPECT_LE(lap, 120.0f);
    EXPECT_GE(top, 150.0f);
    EXPECT_LE(top, 330.0f);
    EXPECT_GE(penalties, 0.0f);
    EXPECT_NEAR(lap + penalties, total, 0.0015f);
    EXPECT_GE(RaceSummaryValue(summary, "shifts"), 1.0f);
    // The race results hold two elements per list (one lap line) and the race time is the total.
    EXPECT_NE(summary.find("results 2 lap counts, 2 clean flags, race time "), std::string::npos) << summary;
    EXPECT_NE(summary.find(RaceClockText(total) + "\n"), std::string::npos) << summary;

    // After the finish: the result notice shows at once and for its 5 s (and the quarter second of its hide),
    // the screen fades for 1 s to the reward showcase (the total beats the mode's target time), whose
    // sequence takes 3.6 to 6 s, and the 2-s fade takes the race to the results scene.
    const size_t timeline = outputs[0].find(gamebundlescripts::kRaceTimelinePrefix);
    ASSERT_NE(timeline, std::string::npos) << outputs[0];
    int finishFrame = 0, shown = 0, hidden = 0, showcase = 0, left = 0;
    ASSERT_EQ(std::sscanf(outputs[0].c_str() + timeline + std::strlen(gamebundlescripts::kRaceTimelinePrefix),
                          "finish %d, notice %d to %d, showcase %d, left %d", &finishFrame, &shown, &hidden, &showcase,
                          &left),
              5);
    constexpr int kFrames = 30; // a second of frames
    EXPECT_EQ(float(finishFrame), RaceSummaryValue(summary, "finish frame"));
    EXPECT_EQ(shown, finishFrame);
    EXPECT_GE(hidden - shown, 5 * kFrames);
    // The hide ends within three frames of its time: the notice's tweens run on the real-time clock, whose
    // single-precision seconds round the wait to a frame more or less as the finish falls in the run.
    EXPECT_LE(hidden - shown, 5 * kFrames + kFrames / 4 + 3);
    EXPECT_NEAR(showcase - hidden, kFrames, 2);
    EXPECT_GE(left - showcase, 2 * kFrames + 36 * kFrames / 10);
    EXPECT_LE(left - showcase, 2 * kFrames + 6 * kFrames + 2);

    std::string header;
    const std::vector<RaceRow> rows = ReadRaceRows(csv, header);
    EXPECT_EQ(header + "\n", gamebundlescripts::kRaceProbeHeader);
    ASSERT_GT(rows.size(), 400u);
    const RaceRow& first = rows.front();
    EXPECT_EQ(first.state, 2); // rolling
    // The grid's first slot: on the right straight at the start marker, heading +z.
    const gametest::StadiumGeometry geometry(gamebundle::GameTrackShape());
    EXPECT_NEAR(first.x, geometry.centre.front().x, geometry.shape.roadHalfWidth);
    EXPECT_NEAR(first.z, geometry.centre.front().z + gamebundle::kGameGridDepth, 5.0f);

    // The hold: half a second after the car appears, 100 km/h along the straight, the clutch out.
    size_t go = 0;
    while (go < rows.size() && rows[go].state == 2)
        ++go;
    ASSERT_LT(go, rows.size()) << "the race never went";
    ASSERT_GT(go, 60u);
    for (size_t i = 60; i + 30 <= go; i += 30)
    {
        const float kmh = (rows[i].z - rows[i - 30].z) / (rows[i].time - rows[i - 30].time) * 3.6f;
        EXPECT_NEAR(kmh, 100.0f, 1.0f) << "row " << i;
        EXPECT_EQ(rows[i].clutch, 0.0f) << "row " << i;
    }
    // The rolling countdown: an empty step of 2 s, two ready steps and go of 1.1 s each, go with the race's
    // start. The ready and go texts are the game's localised texts: the two ready steps show the same, go
    // another (all empty in a bundle without the texts).
    std::vector<size_t> stepRows;
    for (size_t i = 0; i < rows.size() && stepRows.size() < 5; ++i)
        if (i == 0 || rows[i].countdown != rows[i - 1].countdown)
            stepRows.push_back(i);
    ASSERT_EQ(stepRows.size(), 5u);
    const char* steps[5] = {"0:", "1:", "2:", "3:", "-1:"};
    const float begins[5] = {0.0f, 2.0f, 3.1f, 4.2f, 5.3f};
    std::string countdownTexts[5];
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ(rows[stepRows[k]].countdown.rfind(steps[k], 0), 0u) << k << ": " << rows[stepRows[k]].countdown;
        countdownTexts[k] = rows[stepRows[k]].countdown.substr(std::strlen(steps[k]));
        EXPECT_NEAR(rows[stepRows[k]].time - rows[stepRows[0]].time, begins[k], 0.04f) << k;
    }
    EXPECT_EQ(countdownTexts[0], "");
    EXPECT_EQ(countdownTexts[1], countdownTexts[2]);
    EXPECT_EQ(countdownTexts[4], "");
    if (!countdownTexts[1].empty())
    {
        EXPECT_NE(countdownTexts[3], countdownTexts[1]);
    }
    EXPECT_EQ(stepRows[3], go);
    // Go: the race runs and the held accelerator keeps the car at its speed for the next second and a half.
    EXPECT_EQ(rows[go].state, 4);
    for (size_t i = go + 30; i < std::min(rows.size(), go + 120); ++i)
    {
        EXPECT_EQ(rows[i].state, 4) << "row " << i;
        EXPECT_GE(rows[i].kmh, 95.0f) << "row " << i;
        EXPECT_GT(rows[i].rpm, 4000.0f) << "row " << i;
        EXPECT_FALSE(std::isnan(rows[i].z)) << "row " << i;
    }

    // The lap: the label reads lap 1 of 1, the gates are passed in order (the lap line at the start, then
    // the three others), the lap line completes the lap once.
    size_t finish = go;
    while (finish < rows.size() && rows[finish].laps == 0)
        ++finish;
    ASSERT_LT(finish, rows.size()) << "the lap never completed";
    std::vector<int> gateSteps;
    for (size_t i = 0; i < finish; ++i)
    {
        EXPECT_NE(rows[i].lapLabel.find("1/1"), std::string::npos) << "row " << i << ": " << rows[i].lapLabel;
        if (gateSteps.empty() || gateSteps.back() != rows[i].gates)
            gateSteps.push_back(rows[i].gates);
    }
    EXPECT_EQ(gateSteps, (std::vector<int>{0, 1, 3, 7, 15}));
    EXPECT_EQ(rows.back().laps, 1);
    // A clean lap: no step of the run has all four wheels off the road (a surface kind other than the
    // road's 0 under each), and the lap gathers no off-track penalty.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const int* k = rows[i].kinds;
        EXPECT_FALSE(k[0] != 0 && k[1] != 0 && k[2] != 0 && k[3] != 0)
            << "row " << i << ": " << k[0] << k[1] << k[2] << k[3];
        EXPECT_EQ(rows[i].penalty, 0.0f) << "row " << i;
    }
    EXPECT_EQ(penalties, 0.0f);
    // Both turns are taken the same way round, at a yaw rate of their sign (beyond 3 degrees a second on
    // average); the far turn lies beyond the straight's +z end, the near one beyond its -z end.
    for (const float side : {1.0f, -1.0f})
    {
        double sum = 0.0;
        int count = 0;
        for (size_t i = go; i < finish; ++i)
            if (rows[i].z * side > 0.5f * geometry.shape.straight + 0.3f * geometry.shape.radius)
            {
                sum += double(rows[i].yawRate);
                ++count;
            }
        ASSERT_GT(count, 100) << side;
        EXPECT_LT(sum / count, -3.0) << side;
    }
    // The top speed on the way, and the upshifts.
    EXPECT_NEAR(std::max_element(rows.begin(), rows.begin() + long(finish), [](const RaceRow& a, const RaceRow& b)
                                 { return a.kmh < b.kmh; })->kmh,
                top, 0.001f);
    // The tachometer spells the whole speed in the frames where the speed held for the last steps (the
    // gauge shows the speed of the frame before), and the track map's sprite moves with the car's map
    // marker: x = (offset x - marker z) * scale x, y = (marker x + offset y) * scale y, the offsets and
    // scales taken from two rows far apart and checked on every sampled row.
    int spelled = 0;
    for (size_t i = go + 3; i < finish; i += 7)
        if (rows[i].kmh == rows[i - 1].kmh && rows[i].kmh == rows[i - 2].kmh && rows[i].kmh == rows[i - 3].kmh)
        {
            EXPECT_EQ(TachometerNumber(rows[i].digits), std::to_string(int(rows[i].kmh))) << "row " << i;
            ++spelled;
        }
    EXPECT_GT(spelled, 50);
    const RaceRow& a = rows[go + 60];
    const RaceRow& b = rows[go + 900];
    const float scaleX = (b.mapX - a.mapX) / (a.markerZ - b.markerZ), scaleY = (b.mapY - a.mapY) / (b.markerX - a.markerX);
    EXPECT_GT(std::fabs(scaleX), 1e-3f);
    EXPECT_GT(std::fabs(scaleY), 1e-3f);
    const float offsetX = a.mapX / scaleX + a.markerZ, offsetY = a.mapY / scaleY - a.markerX;
    for (size_t i = go + 30; i < finish; i += 30)
    {
        // Within the car's travel of one frame, which the map's frame may lag the probe's row by.
        const float travel = rows[i].kmh / 3.6f / 30.0f + 0.05f;
        EXPECT_NEAR(rows[i].mapX, (offsetX - rows[i].markerZ) * scaleX, travel * std::fabs(scaleX)) << "row " << i;
        EXPECT_NEAR(rows[i].mapY, (rows[i].markerX + offsetY) * scaleY, travel * std::fabs(scaleY)) << "row " << i;
    }
    // The scripted brake press lowers the speed.
    size_t brake = go;
    while (brake < finish && (rows[brake].pedals & 2) == 0)
        ++brake;
    ASSERT_LT(brake, finish) << "the brake was never pressed";
    size_t released = brake;
    while (released < finish && (rows[released].pedals & 2) != 0)
        ++released;
    EXPECT_LT(rows[released].kmh, rows[brake].kmh - 5.0f);
    // The lap time: the label runs during the lap and shows the lap's time from the lap line on; the notice
    // shows the total; the car comes to rest once.
    EXPECT_NE(rows[finish - 60].timeLabel, rows[finish - 30].timeLabel);
    EXPECT_EQ(rows[finish].timeLabel, RaceClockText(lap));
    EXPECT_EQ(rows[finish].notice, RaceClockText(total));
    for (size_t i = finish; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].timeLabel, rows[finish].timeLabel) << "row " << i;
    EXPECT_EQ(rows.back().stops, 1);
    EXPECT_EQ(rows.back().kmh, 0.0f);
}

// Mesa's OpenGL ES 3 draws the race: a capture of the chase view after the countdown shows the sky at the
// top, the road at the bottom and the car's silver paint in the middle of the picture.
TEST(GameBundleRace, AGlesCaptureShowsSkyAboveRoadBelowAndTheCarsPaintInTheMiddle)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Bundle"));
    const std::string command =
        "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0 " +
        std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") + " --api gles3 --frames 480" +
        " --script " + KAVRA_SOURCE_DIR + "/Tools/GameData/RaceInput.script --capture --capture-dir " +
        (folder / "Captures") + " --capture-every 480 --preferences " + folder.Path() + " --home " +
        (folder / "Home");
    std::string output;
    ASSERT_EQ(RunGameBundleCommand(command, output), 0) << output;
    const std::vector<char> file = ReadGameBundleBytes(folder / "Captures/frame_000480.png");
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(imagefixture::DecodePngRGBA(std::vector<uint8_t>(file.begin(), file.end()), width, height, rgba));
    ASSERT_GT(width, 0);
    // The share of pixels in rows [top, bottom) and columns [left, right) that the test accepts.
    const auto share = [&](int top, int bottom, int left, int right, const auto& accept)
    {
        int hits = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                hits += accept(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
            }
        return float(hits) / float((bottom - top) * (right - left));
    };
    const auto sky = [](int r, int, int b) { return b > 180 && b > r + 40; };
    // The asphalt and the grey skid marks on it.
    const auto road = [](int r, int g, int b) { return r < 150 && std::abs(r - g) < 12 && std::abs(g - b) < 16; };
    const int paint[3] = {int(gamebundle::kGameCarPaint[0] * 255.0f), int(gamebundle::kGameCarPaint[1] * 255.0f),
                          int(gamebundle::kGameCarPaint[2] * 255.0f)};
    const auto silver = [&](int r, int g, int b)
    { return std::abs(r - paint[0]) < 20 && std::abs(g - paint[1]) < 20 && std::abs(b - paint[2]) < 20; };
    EXPECT_GT(share(0, height / 10, 0, width, sky), 0.9f);
    EXPECT_GT(share(height * 9 / 10, height, 0, width, road), 0.9f);
    EXPECT_GT(share(height / 3, height * 2 / 3, width / 4, width * 3 / 4, silver), 0.05f);
}

// After the finish the HUD's notice banner shows over the chase view through the UI camera: a capture taken
// while the result notice is up (it shows from the finish, frame 2505, for 5 s) has the banner's band in
// its colour where the banner stands, the title and the total time in the font's white on it, and none of
// the band's colour just above it. Only that one frame is captured.
TEST(GameBundleRace, AGlesCaptureAfterTheFinishShowsTheNoticeBannerWithItsText)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Bundle"));
    const std::string command =
        "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0 " +
        std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") + " --api gles3 --frames 2560" +
        " --script " + KAVRA_SOURCE_DIR + "/Tools/GameData/RaceInput.script --capture --capture-dir " +
        (folder / "Captures") + " --capture-every 2560 --preferences " + folder.Path() + " --home " +
        (folder / "Home");
    std::string output;
    ASSERT_EQ(RunGameBundleCommand(command, output), 0) << output;
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    const std::vector<char> file = ReadGameBundleBytes(folder / "Captures/frame_002560.png");
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(imagefixture::DecodePngRGBA(std::vector<uint8_t>(file.begin(), file.end()), width, height, rgba));
    ASSERT_GT(width, 0);
    // The banner's rectangle in the capture's pixels (the UI is laid out in the portrait screen's pixels
    // about its middle, y up).
    const float scale = float(width) / 750.0f;
    const float halfWidth = 0.5f * float(gamebundle::kNoticeBannerSize[0]);
    const float halfHeight = 0.5f * float(gamebundle::kNoticeBannerSize[1]);
    const float* centre = gamebundle::kNoticeBannerCentre;
    const int left = int(scale * (375.0f + centre[0] - halfWidth));
    const int right = int(scale * (375.0f + centre[0] + halfWidth));
    const int top = int(scale * (667.0f - centre[1] - halfHeight));
    const int bottom = int(scale * (667.0f - centre[1] + halfHeight));
    ASSERT_GT(top, 20);
    ASSERT_LE(bottom, height);
    const auto share = [&](int y0, int y1, const auto& accept)
    {
        int hits = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = left; x < right; ++x)
            {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                hits += accept(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
            }
        return float(hits) / float((y1 - y0) * (right - left));
    };
    const float* colour = gamebundle::kNoticeBannerColour;
    const int band[3] = {int(colour[0] * 255.0f), int(colour[1] * 255.0f), int(colour[2] * 255.0f)};
    const auto banner = [&](int r, int g, int b)
    { return std::abs(r - band[0]) < 12 && std::abs(g - band[1]) < 12 && std::abs(b - band[2]) < 12; };
    const auto text = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const int middle = (top + bottom) / 2;
    EXPECT_GT(share(top, bottom, banner), 0.75f);
    // The title in the upper half, the total time in the lower one: some text, and not a white box.
    for (const auto& [y0, y1] : {std::pair{top, middle}, std::pair{middle, bottom}})
    {
        const float written = share(y0, y1, text);
        EXPECT_GT(written, 0.01f) << y0;
        EXPECT_LT(written, 0.25f) << y0;
    }
    EXPECT_LT(share(top - 20, top - 2, banner), 0.01f);
}

// The share of a capture's pixels in rows [top, bottom) (fractions of its height) that show the sky; -1
// when the file does not decode.
float SkyShareOfCapture(const std::string& path, float top, float bottom)
{
    const std::vector<char> file = ReadGameBundleBytes(path);
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!imagefixture::DecodePngRGBA(std::vector<uint8_t>(file.begin(), file.end()), width, height, rgba) ||
        width <= 0)
        return -1.0f;
    const int first = int(top * float(height)), last = int(bottom * float(height));
    int hits = 0;
    for (int y = first; y < last; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            hits += p[2] > 180 && p[2] > p[0] + 40 ? 1 : 0;
        }
    return float(hits) / float((last - first) * width);
}

// The HUD's camera button cycles the views: four taps after go take the chase view through the bumper,
// cockpit and side views to the trackside entry, where the director hands the picture to the trackside
// camera nearest to the car, which turns to it with its narrow field of view from above the circuit's
// wall (and sways with the car's speed): the chase view's sky across the top of the picture gives way to
// a picture of the ground around the car, and no script raises on the way.
TEST(GameBundleRace, FourTapsOnTheCameraButtonHandThePictureToATracksideCameraLookingDownAtTheCar)
{
    TemporaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteGameBundleWithPrograms(folder / "Bundle"));
    // The button's middle in the script's points (half the screen's pixels, y down from the top).
    const int x = int(0.5f * (750.0f * 0.5f + gamebundle::kCameraButtonCentre[0]));
    const int y = int(0.5f * (1334.0f * 0.5f - gamebundle::kCameraButtonCentre[1]));
    std::ofstream script(folder / "Taps.script");
    script << "@1.0s touch 0 began 356 640\n";
    for (int tap = 0; tap < 4; ++tap)
    {
        script << "@" << 10.2f + 0.4f * float(tap) << "s touch 1 began " << x << " " << y << "\n";
        script << "@" << 10.4f + 0.4f * float(tap) << "s touch 1 ended " << x << " " << y << "\n";
    }
    script.close();
    const std::string command =
        "ASAN_OPTIONS=detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0 " +
        std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") + " --api gles3 --frames 420" +
        " --script " + (folder / "Taps.script") + " --capture --capture-dir " + (folder / "Captures") +
        " --capture-every 60 --preferences " + folder.Path() + " --home " + (folder / "Home");
    std::string output;
    ASSERT_EQ(RunGameBundleCommand(command, output), 0) << output;
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    // Before the taps (10 s, frame 300) the chase view; after them (frames 360 and 420) the trackside one.
    EXPECT_GT(SkyShareOfCapture(folder / "Captures/frame_000300.png", 0.0f, 0.1f), 0.9f);
    EXPECT_GT(SkyShareOfCapture(folder / "Captures/frame_000300.png", 0.0f, 1.0f), 0.3f);
    for (const char* name : {"Captures/frame_000360.png", "Captures/frame_000420.png"})
    {
        const float sky = SkyShareOfCapture(folder / name, 0.0f, 1.0f);
        EXPECT_GE(sky, 0.0f) << name;
        EXPECT_LT(sky, 0.05f) << name;
    }
}

// mainData's resource manager, loaded with the file's other objects above, takes its place in the
// manager context as the player's start-up gives it one (the scripts' resource loading finds it there).
// The script mapper likewise (the scripts' shader lookup finds it there).
Object* InstallLoadedManager(int classID, int context)
{
    std::vector<Object*> managers;
    Object::FindAllDerivedObjects(classID, &managers, false);
    if (managers.size() != 1)
        return nullptr;
    SetManagerPtrInContext(context, managers[0]);
    return managers[0];
}
ResourceManager* InstallGameResourceManager()
{
    return static_cast<ResourceManager*>(
        InstallLoadedManager(ClassID::ResourceManager, ManagerContext::kResourceManager));
}

Object* FindGameResource(const std::string& path)
{
    const ResourceManager::Range range = GetResourceManagerPtr()->GetPathRange(path);
    return range.first != range.second ? range.first->second.Get() : nullptr;
}

// The game behaviour of the class on the object, or null.
template <class T> T* FindGameScript(GameObject& object, const char* className)
{
    for (int i = 0; i < object.GetComponentCount(); ++i)
        if (ScriptBehaviour* behaviour = CastToScriptBehaviour(&object.GetComponentAtIndex(i)))
        {
            auto* script =
                dynamic_cast<ScriptAsset*>(DereferenceInstanceID(behaviour->GetScriptInstanceID()));
            if (script != nullptr && std::string(script->GetScriptClassName().c_str()) == className)
                return static_cast<T*>(behaviour->GetInstance());
        }
    return nullptr;
}

GameObject* FindChildNamed(GameObject& parent, const char* name)
{
    Transform& transform = parent.GetTransform();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (std::string(transform.GetChild(i).GetGameObject().GetName()) == name)
            return &transform.GetChild(i).GetGameObject();
    return nullptr;
}

// The physic materials of the track and the wheels, the track prefab under track 1's prefab name, and what
// the track set-up makes of it: the road's smooth mesh collider with the road material, the road material
// picked by marker, the start marker at the loop's start, the wall on the barrier layer, the cones knockable,
// four numbered gates.
void ExpectTheTrackPrefabBecomesRaceReady()
{
    ASSERT_NE(InstallGameResourceManager(), nullptr);
    for (const char* path : gamebundle::kGamePhysicMaterials)
    {
        Object* material = FindGameResource(path);
        ASSERT_NE(material, nullptr) << path;
        EXPECT_EQ(material->GetClassID(), ClassID::PhysicMaterial) << path;
    }
    // The wheels slide without friction on any ground: the tyre model gives their grip.
    for (const char* path : {game::texts::kWheelPhysicMaterialA, game::texts::kWheelPhysicMaterialB})
    {
        auto& tyre = *static_cast<PhysicMaterial*>(FindGameResource(path));
        EXPECT_EQ(tyre.GetDynamicFriction(), 0.0f) << path;
        EXPECT_EQ(tyre.GetStaticFriction(), 0.0f) << path;
        EXPECT_EQ(tyre.GetFrictionCombine(), 1) << path;
    }
    auto* root = dynamic_cast<GameObject*>(FindGameResource(gamebundle::GameTrackPrefabName()));
    ASSERT_NE(root, nullptr) << gamebundle::GameTrackPrefabName();
    EXPECT_EQ(gamebundle::GameTrackPrefabName(), "Tracks/Paddock_Day");
    auto* setup = FindGameScript<game::TrackSetup>(*root, "TrackSetup");
    ASSERT_NE(setup, nullptr);
    setup->Start();
    EXPECT_EQ(game::TrackSetup::instance.Get(), setup);

    GameObject* road = FindChildNamed(*root, "RoadCollider");
    ASSERT_NE(road, nullptr);
    auto* roadCollider = road->QueryComponent<MeshCollider>();
    ASSERT_NE(roadCollider, nullptr);
    EXPECT_TRUE(roadCollider->GetSmoothSphereCollisions());
    ASSERT_NE(roadCollider->GetMaterial().Get(), nullptr);
    EXPECT_EQ(std::string(roadCollider->GetMaterial()->GetName()), game::texts::kRoadPhysicMaterial);
    EXPECT_NE(setup->roadCollider.Get(), nullptr);
    ASSERT_NE(setup->roadMaterial.Get(), nullptr);

    ASSERT_NE(setup->startPoint.Get(), nullptr);
    const gametest::StadiumGeometry geometry(gamebundle::GameTrackShape());
    GameObject* start = FindChildNamed(*root, game::texts::kTrackStartMarker);
    ASSERT_NE(start, nullptr);
    // The start marker up the right straight: every slot of the grid (which goes back from the marker along
    // world -z, half a car length more) lies on the road of the straight.
    const Vector3f marker = start->GetTransform().GetPosition();
    EXPECT_NEAR(marker.x, geometry.centre.front().x, 1e-3f);
    EXPECT_NEAR(marker.z, geometry.centre.front().z + gamebundle::kGameGridDepth, 1e-3f);
    for (int slot = 1; slot <= 8; ++slot)
    {
        const float x = marker.x + (slot % 2 != 0 ? -4.0f : 4.0f);
        const float z = marker.z - float(slot - 1) * 8.0f - 2.5f;
        EXPECT_LT(std::fabs(x - geometry.centre.front().x), geometry.shape.roadHalfWidth) << slot;
        EXPECT_GT(z, geometry.centre.front().z) << slot;
    }
    // The circuit: straights of 300 m, turns of at least 100 m.
    EXPECT_EQ(geometry.shape.straight, 300.0f);
    EXPECT_GE(geometry.shape.radius, 100.0f);
    EXPECT_NEAR(geometry.length, 600.0f + 2.0f * 3.14159265f * geometry.shape.radius, 0.05f);

    GameObject* wall = FindChildNamed(*root, "OuterWall");
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(int(wall->GetLayer()), NameToLayer(game::texts::kTrackBarrierMarker));
    ASSERT_NE(wall->QueryComponent<MeshCollider>(), nullptr);
    EXPECT_EQ(std::string(wall->QueryComponent<MeshCollider>()->GetMaterial()->GetName()),
              game::texts::kBarrierPhysicMaterial);

    GameObject* props = FindChildNamed(*root, "ConeProps");
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->GetTransform().GetChildrenCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NE(FindGameScript<vantor::Object>(props->GetTransform().GetChild(i).GetGameObject(),
                                                 "KnockableCone"),
                  nullptr)
            << i;

    GameObject* checkpoints = FindChildNamed(*root, gamebundle::kTrackCheckpointsNode);
    ASSERT_NE(checkpoints, nullptr);
    auto* tracker = FindGameScript<game::CheckpointTracker>(*checkpoints, "CheckpointTracker");
    ASSERT_NE(tracker, nullptr);
    tracker->Start();
    ASSERT_EQ(tracker->gates->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        GameObject& gate = checkpoints->GetTransform().GetChild(size_t(i)).GetGameObject();
        ASSERT_NE(gate.QueryComponent<BoxCollider>(), nullptr);
        EXPECT_TRUE(gate.QueryComponent<BoxCollider>()->GetIsTrigger());
        EXPECT_EQ(FindGameScript<game::CheckpointGate>(gate, "CheckpointGate")->index, i);
    }
    // The lap line (gate 0) stands across the straight just ahead of the start marker.
    const Vector3f line = checkpoints->GetTransform().GetChild(0).GetPosition();
    EXPECT_NEAR(line.x, marker.x, 1e-3f);
    EXPECT_GE(line.z - marker.z, gamebundle::kGameLapLineAhead);
    EXPECT_LT(line.z - marker.z, gamebundle::kGameLapLineAhead + geometry.shape.segmentLength);
    // The backdrop of track 1's variant holds the sun.
    auto* backdrop = dynamic_cast<GameObject*>(FindGameResource(gamebundle::GameBackdropPrefabName()));
    ASSERT_NE(backdrop, nullptr) << gamebundle::GameBackdropPrefabName();
    ASSERT_EQ(backdrop->GetTransform().GetChildrenCount(), 1u);
    EXPECT_NE(backdrop->GetTransform().GetChild(0).GetGameObject().QueryComponent<Light>(), nullptr);
    EXPECT_NE(FindChildNamed(*root, gamebundle::kTrackRespawnsNode), nullptr);
    EXPECT_NE(FindChildNamed(*root, gamebundle::kTrackWaypointsNode), nullptr);
}

// The engine object behind a managed one.
template <class T> Object* NativeOf(T* managed)
{
    return Object::LookupInstanceID(managed->GetInstanceID());
}

// Every resource the car builders, the car-model factory and the material loaders load for the default
// car on track 1 is there with the class they load it as, every shader they find by name is mapped, and the
// race car builds from the default garage car: the rig's body with its mass, four wheels with tyres sized
// from the specification, the body paint part in the body finish and the rims found.
void ExpectTheCarResourcesLoadAndTheRigBuilds()
{
    namespace texts = game::texts;
    const gamebundle::DefaultCarPaths paths = gamebundle::GetDefaultCarPaths();
    EXPECT_FALSE(paths.model.empty());
    std::vector<std::pair<std::string, int>> expected = {
        {texts::kRaceCarRigResource, ClassID::GameObject},     {texts::kWheelFittingResource, ClassID::GameObject},
        {texts::kBodyCompanionResource, ClassID::GameObject},  {texts::kDefaultCarExtrasResource, ClassID::GameObject},
        {texts::kBodyOverlayResource, ClassID::GameObject},    {texts::kOffsetAttachmentResource, ClassID::GameObject},
        {texts::kTyreResource, ClassID::GameObject},           {texts::kHubPartResource, ClassID::GameObject},
        {texts::kAngledPartResource, ClassID::GameObject},     {paths.model, ClassID::GameObject},
        {paths.rim, ClassID::GameObject},
        {paths.bodyFinish, ClassID::Material},                 {paths.rimFinish, ClassID::Material}};
    // The default body kit has no decal; a kit with one has its blur texture.
    if (!paths.rimBlur.empty())
        expected.emplace_back(paths.rimBlur, ClassID::Texture2D);
    for (const char* path : texts::kDetailMaterialNames)
        expected.emplace_back(path, ClassID::Material);
    for (const char* path : texts::kSpareMaterialNames)
        expected.emplace_back(path, ClassID::Material);
    for (const char* path : texts::kSharedSceneMaterialNames)
        expected.emplace_back(path, ClassID::Material);
    for (const std::string& path : gamebundle::GameEnvironmentTexturePaths())
        expected.emplace_back(path, ClassID::Texture2D);
    for (const auto& [path, classID] : expected)
    {
        Object* resource = FindGameResource(path);
        ASSERT_NE(resource, nullptr) << path;
        EXPECT_EQ(resource->GetClassID(), classID) << path;
    }
    ASSERT_NE(InstallLoadedManager(ClassID::ScriptMapper, ManagerContext::kScriptMapper), nullptr);
    for (const std::string& name : gamebundle::GameShaderNames())
        EXPECT_NE(GetScriptMapperPtr()->FindShaderInstanceID(name.c_str()), 0) << name;

    // The rim model: the sharp rim and the blur disc below a root without a renderer.
    auto* rim = static_cast<GameObject*>(FindGameResource(paths.rim));
    EXPECT_EQ(rim->QueryComponent<Renderer>(), nullptr);
    EXPECT_NE(FindChildNamed(*rim, texts::kSharpRimName), nullptr);
    EXPECT_NE(FindChildNamed(*rim, texts::kBlurDiscName), nullptr);
    // The car model's parts the builders look up by name.
    auto* model = static_cast<GameObject*>(FindGameResource(paths.model));
    for (const char* part : {texts::kBodyPaintChildName, texts::kBodySecondChildName, texts::kBodyThirdChildName,
                             texts::kQualityObjectNameA, texts::kQualityObjectNameB})
        EXPECT_NE(FindChildNamed(*model, part), nullptr) << part;

    vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::CreateTrack1();
    game::EnvironmentMapState::defaultTexture = game::EnvironmentMaps::LoadAndApply(track->GetEnvironmentId());
    game::EnvironmentMapState::SetCurrent(game::EnvironmentMaps::LoadVariant(track->GetEnvironmentId()));
    ASSERT_TRUE(game::EnvironmentMapState::defaultTexture);
    vantor::Ref<game::GarageCar> car = game::GarageCar::CreateDefaultCar();
    ScopedLogCapture log;
    vantor::Ref<game::CarController> controller = game::CarModelFactory::New()->BuildRaceCar(car.Get());
    EXPECT_EQ(log.All(), "");
    ASSERT_TRUE(controller);
    ASSERT_TRUE(controller->bodyObject);
    auto* body = static_cast<GameObject*>(NativeOf(controller->bodyObject.Get()));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->QueryComponent<Rigidbody>(), nullptr);
    EXPECT_EQ(body->QueryComponent<Rigidbody>()->GetMass(), car->GetEffectiveMass() + 75.0f);
    EXPECT_NE(FindChildNamed(*body, texts::kCarMapMarkerName), nullptr);
    GameObject& root = body->GetTransform().GetParent()->GetGameObject();
    EXPECT_NE(FindGameScript<vantor::Object>(root, "WaypointDriver"), nullptr);
    for (const char* name : {texts::kWheelNameFL, texts::kWheelNameFR, texts::kWheelNameRL, texts::kWheelNameRR})
    {
        GameObject* wheel = FindChildNamed(root, name);
        ASSERT_NE(wheel, nullptr) << name;
        EXPECT_NE(FindGameScript<vantor::Object>(*wheel, "TyreModel"), nullptr) << name;
        EXPECT_NE(FindGameScript<vantor::Object>(*wheel, "SurfaceProbe"), nullptr) << name;
        EXPECT_NE(FindChildNamed(*wheel, texts::kSkidMarksChildName), nullptr) << name;
    }
    // The mirrored reference is the right front wheel's first child.
    EXPECT_EQ(FindChildNamed(root, texts::kWheelNameFR)->GetTransform().GetChild(0).GetLocalScale(),
              Vector3f(-1.0f, 1.0f, 1.0f));
    ASSERT_TRUE(controller->paintPart);
    auto* paintPart = static_cast<::Component*>(NativeOf(controller->paintPart.Get()));
    ASSERT_NE(paintPart->GetGameObject().QueryComponent<Renderer>(), nullptr);
    auto* paint = paintPart->GetGameObject().QueryComponent<Renderer>()->GetMaterial(0).Get();
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(std::string(paint->GetName()), paths.bodyFinish);
    ASSERT_TRUE(controller->rimParts);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE((*controller->rimParts)[i]) << i;
    game::EnvironmentMapState::defaultTexture = nullptr;
    game::EnvironmentMapState::currentTexture = nullptr;
}

// The loaded game object of the name that has no parent; null when there is none or more than one.
GameObject* FindLoadedRoot(const char* name)
{
    std::vector<Object*> all;
    Object::FindAllDerivedObjects(ClassID::GameObject, &all, false);
    GameObject* found = nullptr;
    for (Object* object : all)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        if (std::string(gameObject->GetName()) != name || gameObject->GetTransform().GetParent() != nullptr)
            continue;
        if (found != nullptr)
            return nullptr;
        found = gameObject;
    }
    return found;
}

// The loaded game object that carries the game behaviour of the class; null when none or several do.
GameObject* FindLoadedHolderOf(const char* className)
{
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjects(ClassID::ScriptBehaviour, &behaviours, false);
    GameObject* found = nullptr;
    for (Object* object : behaviours)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(object);
        auto* script = dynamic_cast<ScriptAsset*>(DereferenceInstanceID(behaviour->GetScriptInstanceID()));
        if (script == nullptr || std::string(script->GetScriptClassName().c_str()) != className)
            continue;
        if (found != nullptr)
            return nullptr;
        found = &behaviour->GetGameObject();
    }
    return found;
}

// The race level's own objects with their references: the UI root (its screen-sized widget, which its
// reference names and its probe measures, the kit's UI camera below it), the trackside cameras below the
// director (disabled with their listeners, outside the circuit's walls), the camera sway's two loops, the
// tilt input's own axes, the steering response, the touch tracker and the scene root.
void ExpectTheRaceLevelHoldsItsCamerasInputAndUiRoot()
{
    GameObject* uiRoot = FindLoadedHolderOf("UiAnchorSet");
    ASSERT_NE(uiRoot, nullptr);
    EXPECT_EQ(uiRoot->GetTransform().GetParent(), nullptr);
    auto* reference = FindGameScript<game::UiRootReference>(*uiRoot, "UiRootReference");
    ASSERT_NE(reference, nullptr);
    EXPECT_NE(FindGameScript<game::UiMetricsProbe>(*uiRoot, "UiMetricsProbe"), nullptr);
    auto* area = FindGameScript<uikit::UISprite>(*uiRoot, "UISprite");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(static_cast<vantor::Object*>(reference->widget.Get()), static_cast<vantor::Object*>(area));
    EXPECT_EQ(area->mWidth, 750);
    EXPECT_EQ(area->mHeight, 1334);
    // The UI's controls stand in pixels about the world's origin, where the track runs: every one with a
    // collider is on the touch-control layer, which the physics keeps out of every collision (the car once
    // crashed into the HUD's invisible buttons on the straight), and which the UI camera's rays still hit.
    const int touchLayer = NameToLayer(game::texts::kTouchControlLayer);
    int controls = 0;
    const std::function<void(Transform&)> visit = [&](Transform& node)
    {
        if (node.GetGameObject().QueryComponent<Collider>() != nullptr)
        {
            EXPECT_EQ(int(node.GetGameObject().GetLayer()), touchLayer) << node.GetGameObject().GetName();
            ++controls;
        }
        for (size_t i = 0; i < node.GetChildrenCount(); ++i)
            visit(node.GetChild(i));
    };
    visit(uiRoot->GetTransform());
    EXPECT_GE(controls, 8);
    std::vector<Object*> physicsManagers;
    Object::FindAllDerivedObjects(ClassID::PhysicsManager, &physicsManagers, false);
    ASSERT_EQ(physicsManagers.size(), 1u);
    const std::vector<uint32_t>& matrix = static_cast<PhysicsManager*>(physicsManagers[0])->GetLayerCollisionMatrix();
    ASSERT_GT(matrix.size(), size_t(touchLayer));
    EXPECT_EQ(matrix[size_t(touchLayer)], 0u);
    for (size_t layer = 0; layer < matrix.size(); ++layer)
        EXPECT_EQ(matrix[layer] & (1u << uint32_t(touchLayer)), 0u) << layer;
    EXPECT_NE(matrix[0] & 1u, 0u); // the rest collides as ever

    GameObject* uiCamera = FindChildNamed(*uiRoot, "UICamera");
    ASSERT_NE(uiCamera, nullptr);
    EXPECT_NE(uiCamera->QueryComponent<Camera>(), nullptr);
    EXPECT_NE(FindGameScript<vantor::Object>(*uiCamera, "UICamera"), nullptr);

    GameObject* director = FindLoadedRoot("CameraDirector");
    ASSERT_NE(director, nullptr);
    ASSERT_NE(FindGameScript<vantor::Object>(*director, "CameraDirector"), nullptr);
    Transform& cameras = director->GetTransform();
    ASSERT_EQ(cameras.GetChildrenCount(), gamebundle::kTracksideCameraCount);
    const gametest::StadiumGeometry geometry(gamebundle::GameTrackShape());
    for (size_t i = 0; i < cameras.GetChildrenCount(); ++i)
    {
        GameObject& trackside = cameras.GetChild(i).GetGameObject();
        EXPECT_EQ(std::string(trackside.GetName()), game::texts::kTracksideCameraName) << i;
        ASSERT_NE(trackside.QueryComponent<Camera>(), nullptr) << i;
        ASSERT_NE(trackside.QueryComponent<AudioListener>(), nullptr) << i;
        EXPECT_FALSE(trackside.QueryComponent<Camera>()->GetEnabled()) << i;
        EXPECT_FALSE(trackside.QueryComponent<AudioListener>()->GetEnabled()) << i;
        EXPECT_NE(FindGameScript<game::TracksideCamera>(trackside, "TracksideCamera"), nullptr) << i;
        const Vector3f at = trackside.GetTransform().GetPosition();
        EXPECT_GT(geometry.OffsetFromCentre(at), geometry.shape.roadHalfWidth + geometry.shape.vergeWidth)
            << i;
        EXPECT_EQ(at.y, gamebundle::kTracksideCameraHeight) << i;
    }

    GameObject* swayObject = FindLoadedHolderOf("CameraSway");
    ASSERT_NE(swayObject, nullptr);
    auto* sway = FindGameScript<game::CameraSway>(*swayObject, "CameraSway");
    EXPECT_EQ(sway->periodA, gamebundle::kSwayPeriodA);
    EXPECT_EQ(sway->periodB, gamebundle::kSwayPeriodB);
    // Each loop: out to its amplitude at a quarter, back through 0 at the half and the end.
    const struct
    {
        kavraengine::AnimationCurve* curve;
        float period;
        float amplitude;
    } loops[] = {{sway->curveA.Get(), sway->periodA, gamebundle::kSwayYaw},
                 {sway->curveB.Get(), sway->periodB, gamebundle::kSwayPitch}};
    for (const auto& loop : loops)
    {
        ASSERT_NE(loop.curve, nullptr);
        auto& curve = *static_cast<::AnimationCurve*>(loop.curve->m_Ptr);
        ASSERT_EQ(curve.GetKeyCount(), 5);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.25f * loop.period), loop.amplitude);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.75f * loop.period), -loop.amplitude);
        EXPECT_FLOAT_EQ(curve.Evaluate(loop.period), 0.0f);
    }

    GameObject* tiltObject = FindLoadedHolderOf("TiltInput");
    ASSERT_NE(tiltObject, nullptr);
    auto* tilt = FindGameScript<game::TiltInput>(*tiltObject, "TiltInput");
    ASSERT_TRUE(tilt->axes);
    ASSERT_TRUE(tilt->axes->target);
    EXPECT_EQ(NativeOf(tilt->axes->target.Get()), &tiltObject->GetTransform());
    EXPECT_TRUE(tilt->axes->useRoll);
    EXPECT_NE(FindLoadedHolderOf("SteeringResponse"), nullptr);
    EXPECT_NE(FindLoadedHolderOf("TouchTracker"), nullptr);
    EXPECT_NE(FindLoadedRoot(game::texts::kRaceSceneRootName), nullptr);
}

// The rig's body carries the car's sounds on direct children, where they find the drivetrain, the body's
// motion and the wheels: the engine's two rpm bands, each with a throttle and a coast source, and the three
// tyre sounds, every source looping a clip of its own sound.
void ExpectTheRigCarriesTheEngineAndTyreSounds()
{
    auto* rig = dynamic_cast<GameObject*>(FindGameResource(game::texts::kRaceCarRigResource));
    ASSERT_NE(rig, nullptr);
    GameObject* body = FindChildNamed(*rig, game::texts::kCarBodyName);
    ASSERT_NE(body, nullptr);
    const auto expectLooping = [](kavraengine::AudioSource* managed, const char* clip, const char* what)
    {
        ASSERT_NE(managed, nullptr) << what;
        auto* source = static_cast<AudioSource*>(NativeOf(managed));
        ASSERT_NE(source, nullptr) << what;
        EXPECT_TRUE(source->GetLoop()) << what;
        EXPECT_FALSE(source->GetPlayOnAwake()) << what;
        ASSERT_NE(source->GetClip(), nullptr) << what;
        EXPECT_EQ(std::string(source->GetClip()->GetName()), clip) << what;
    };
    for (const gametest::CarEngineBand& band : gametest::kCarEngineBands)
    {
        GameObject* layerObject = FindChildNamed(*body, band.name);
        ASSERT_NE(layerObject, nullptr) << band.name;
        auto* layer = FindGameScript<game::EngineSoundLayer>(*layerObject, "EngineSoundLayer");
        ASSERT_NE(layer, nullptr) << band.name;
        EXPECT_EQ(layer->rpmBand.x, band.low) << band.name;
        EXPECT_EQ(layer->rpmBand.y, band.high) << band.name;
        expectLooping(layer->throttleSource.Get(), "EngineThrottle", band.name);
        expectLooping(layer->coastSource.Get(), "EngineCoast", band.name);
    }
    const struct
    {
        const char* object;
        const char* className;
    } tyreSounds[] = {{gametest::kCarSoundObjectNames[0], "TyreSqueal"},
                      {gametest::kCarSoundObjectNames[1], "RollNoise"},
                      {gametest::kCarSoundObjectNames[2], "SlideNoise"}};
    for (const auto& sound : tyreSounds)
    {
        GameObject* holder = FindChildNamed(*body, sound.object);
        ASSERT_NE(holder, nullptr) << sound.object;
        kavraengine::AudioSource* source =
            std::string(sound.className) == "TyreSqueal"
                ? FindGameScript<game::TyreSqueal>(*holder, sound.className)->source.Get()
                : FindGameScript<game::TyreNoise>(*holder, sound.className)->source.Get();
        expectLooping(source, sound.className, sound.object);
    }
}

// The engine reads the settings back from the files the tool wrote: every object of every file loads with
// its stored class, and the managers hold the game's levels by name, its layers and its input.
TEST(GameBundleFiles, EveryObjectLoadsAndTheSettingsHoldTheGamesLevelsLayersAndInput)
{
    TemporaryFolder folder;
    const std::string data = folder / "Bundle/Data";
    objectmodeltest::StartObjectModel();
    ResetComponentRequirementTable();
    std::string error;
    ASSERT_TRUE(gamebundle::WriteGameDataFolder(data, error)) << error;
    ASSERT_TRUE(WriteScriptingMetadataToFolder(data + "/Managed"));
    objectmodeltest::StopObjectModel();

    ScopedLogCapture log;
    sampledata::AddHostClassLists();
    ASSERT_TRUE(InitializeScriptingForPlayer(data)) << log.All();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), (folder / "Bundle").c_str())) << log.All();
    PersistentManager& persistentManager = GetPersistentManager();
    for (const std::string& written : gamebundle::GameFileNames())
    {
        // The engine opens the built-in resources under their library path.
        const std::string name =
            written == "kavra default resources" ? "Library/kavra default resources" : written;
        SerializedFile* file = persistentManager.OpenSerializedFileByPath(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_FALSE(file->GetObjects().empty()) << name;
        std::vector<int32_t> pathIDs;
        for (const SerializedObjectEntry& entry : file->GetObjects())
            pathIDs.push_back(entry.pathID);
        for (int32_t pathID : pathIDs)
        {
            Object* object =
                DereferenceInstanceID(persistentManager.InstanceIDForPathAndPathID(name, pathID));
            ASSERT_NE(object, nullptr) << name << " path ID " << pathID;
            EXPECT_EQ(object->GetClassID(), file->GetClassID(pathID)) << name << " path ID " << pathID;
        }
    }

    // Every behaviour of every file finds its script's class (the kit's own panels among them).
    std::vector<Object*> behaviours;
    Object::FindAllDerivedObjects(ClassID::ScriptBehaviour, &behaviours, false);
    EXPECT_FALSE(behaviours.empty());
    for (Object* object : behaviours)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(object);
        EXPECT_NE(behaviour->GetClass(), nullptr) << behaviour->GetGameObject().GetName();
    }

    BuildSettings& build = GetBuildSettings();
    const std::vector<int32_t>& scenes = gamebundle::GameLevelScenes();
    ASSERT_EQ(build.GetLevelCount(), int(scenes.size()));
    for (size_t level = 0; level < scenes.size(); ++level)
    {
        const char* name = game::texts::kSceneNames[scenes[level]];
        EXPECT_EQ(std::string(build.GetLevelName(int(level)).c_str()), name);
        EXPECT_EQ(build.GetLevelIndexByName(name), int(level)) << name;
    }
    EXPECT_EQ(build.GetLevelIndexByName("Race"), 1);
    EXPECT_EQ(build.GetLevelIndexByName("Garage"), -1);

    for (const gamebundle::GameLayer& layer : gamebundle::GameLayers())
        EXPECT_EQ(NameToLayer(layer.name), layer.index) << layer.name;
    // The four ground layers (the built-in "Default" among them) and the touch controls' all resolve.
    for (const char* name : game::texts::kGroundLayerNames)
        EXPECT_GE(NameToLayer(name), 0) << name;
    EXPECT_GE(NameToLayer(game::texts::kTouchControlLayer), 0);

    InputManager& input = GetInputManager();
    const char* const inputNames[] = {game::texts::kSteerAxis,       game::texts::kShiftUpButton,
                                      game::texts::kShiftDownButton, game::texts::kHandbrakeButton,
                                      game::texts::kSpareInput,      game::texts::kThrottleAxis,
                                      game::texts::kBrakeAxis};
    for (const char* name : inputNames)
        EXPECT_TRUE(input.HasAxisOrButton(name)) << name;
    EXPECT_EQ(input.GetAxes().size(), 7u);
    // The throttle is the up key; steering goes right on the right key and left on the left one.
    input.SetKeyState(KeyCodeFromName("up"), true);
    input.SetKeyState(KeyCodeFromName("left"), true);
    input.UpdateAxes(1.0f);
    EXPECT_EQ(input.GetAxisRaw(game::texts::kThrottleAxis), 1.0f);
    EXPECT_EQ(input.GetAxisRaw(game::texts::kSteerAxis), -1.0f);
    EXPECT_EQ(input.GetAxisRaw(game::texts::kBrakeAxis), 0.0f);

    const QualitySettings& quality = GetQualitySettings();
    EXPECT_EQ(quality.GetCurrentIndex(), int(quality.m_QualitySettings.size() / 2));
    EXPECT_EQ(quality.GetCurrent().shadowDistance, 60.0f);

    // Each level's render settings: the ambient light and the sky of six passes, one per face.
    std::vector<Object*> renderSettings;
    Object::FindAllDerivedObjects(ClassID::RenderSettings, &renderSettings, false);
    EXPECT_EQ(renderSettings.size(), scenes.size());
    for (Object* object : renderSettings)
    {
        auto& settings = *static_cast<RenderSettings*>(object);
        EXPECT_EQ(settings.GetAmbientLight(), ColorRGBAf(gamebundle::kGameAmbientLight[0],
                                                          gamebundle::kGameAmbientLight[1],
                                                          gamebundle::kGameAmbientLight[2], 1.0f));
        ASSERT_NE(settings.GetSkyboxMaterial(), nullptr);
        Shader* sky = settings.GetSkyboxMaterial()->GetShader();
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(std::string(sky->GetName()), gamebundle::kSkyboxShaderName);
        // Without graphics no shader is built here; the player's run on the null device builds them all.
        const std::string text = sky->GetScript().c_str();
        size_t passes = 0;
        for (size_t at = text.find("Pass {"); at != std::string::npos; at = text.find("Pass {", at + 1))
            ++passes;
        EXPECT_EQ(passes, 6u);
    }

    ExpectTheTrackPrefabBecomesRaceReady();
    ExpectTheRaceLevelHoldsItsCamerasInputAndUiRoot();
    ExpectTheRigCarriesTheEngineAndTyreSounds();
    ExpectTheCarResourcesLoadAndTheRigBuilds();

    PlayerCleanup();
    ScriptingCollectGarbage();
    ScriptingFrameFinalizers();
}
} // namespace
