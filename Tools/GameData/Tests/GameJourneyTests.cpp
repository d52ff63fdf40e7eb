#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Game/App/Navigation/SceneId.h"
#include "Game/GameTexts.h"
#include "Platform/Host/EventScript.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"
#include "Tools/GameData/GameJourney.h"
#include "Tools/GameData/GameMenuAssets.h"
#include "Tools/GameData/GameMenuLooks.h"
#include "Tools/GameData/GameProfileSeed.h"

namespace
{
using game::SceneId;

// The written places of the buttons the journey taps, as the writer records them (UI units about the UI
// root): the registration panel is written off screen, 1200 units right of where it slides to.
std::vector<gamebundle::MenuButtonPlace> JourneyButtonPlaces()
{
    return {
        {int32_t(SceneId::Language), "UI Root/Account/LoginPanel/Register", "ShowRegistrationPanel", 0.0f, -180.0f},
        {int32_t(SceneId::Language), "UI Root/Account/RegistrationPanel/Later", "Later", 1040.0f, -210.0f},
        {int32_t(SceneId::Title), "UI Root/Title/Start", "OnStartPressed", 0.0f, -120.0f},
        {int32_t(SceneId::MainMenu), "UI Root/MainScreen/Arrows/Next", "NextCar", 480.0f, 0.0f},
        {int32_t(SceneId::Results), "UI Root/Buttons/Continue", "OnContinue", 0.0f, -280.0f},
    };
}

const char* const kJourneyRaceInput = "# the race\n@1.0s touch 0 began 356 640\n@40.0s touch 1 began 300 640\n"
                                      "@41.0s touch 1 ended 300 640\n";

std::string ReadJourneyFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the command with standard error dropped: its exit status (-1 when it did not exit) and its standard
// output.
int RunJourneyCommand(const std::string& command, std::string& output)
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

// The line of the output that begins with the prefix, without its end ("" when there is none).
std::string JourneyOutputLine(const std::string& output, const std::string& prefix)
{
    const size_t at = output.find(prefix);
    return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
}

// The level names of the scenes, as the levels line joins them.
std::string JourneyLevels(const std::vector<int32_t>& scenes)
{
    std::string levels;
    for (int32_t scene : scenes)
        levels += (levels.empty() ? "" : ", ") + std::string(game::texts::kSceneNames[scene]);
    return levels;
}

// The game bundle as make game writes it (the tool with its journey, the player's metadata) in a folder of
// the test, and the player run on it on a fresh copy of the seeded preferences with a script.
class GameJourneyRun : public ::testing::Test
{
protected:
    // The bundle (firstScene: the tool's --first-scene argument, or none) and its journey.
    void WriteBundle(const std::string& firstScene)
    {
        std::filesystem::remove_all(folder / "Bundle");
        std::string output;
        ASSERT_EQ(RunJourneyCommand(std::string(KAVRA_GAME_DATA_PROGRAM) + " --game --journey " + KAVRA_SOURCE_DIR +
                                        "/Tools/GameData/JourneyRaceInput.script " +
                                        (firstScene.empty() ? "" : "--first-scene " + firstScene + " ") +
                                        (folder / "Bundle/Data"),
                                    output),
                  0)
            << output;
        ASSERT_EQ(RunJourneyCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --write-metadata " +
                                        (folder / "Bundle/Data/Managed"),
                                    output),
                  0)
            << output;
        journey = ReadJourneyFile(folder / ("Bundle/" + std::string(gamebundle::kJourneyScriptName)));
        ASSERT_FALSE(journey.empty());
    }

    // The player on the bundle with the script text, on a fresh copy of the seed; its exit status.
    int Play(const std::string& script, const std::string& api)
    {
        std::filesystem::create_directories(folder / "Preferences");
        std::filesystem::copy_file(folder / ("Bundle/" + std::string(gamebundle::kSeededPreferencesFolder) + "/" +
                                             gamebundle::kSeededPreferencesFile),
                                   folder / ("Preferences/" + std::string(gamebundle::kSeededPreferencesFile)),
                                   std::filesystem::copy_options::overwrite_existing);
        std::ofstream(folder / "run.script", std::ios::binary) << script;
        return RunJourneyCommand(std::string(KAVRA_PLAYER_PROGRAM) + " --bundle " + (folder / "Bundle") + " --api " +
                                     api + " --frames 30000 --preferences " + (folder / "Preferences") + " --home " +
                                     (folder / "Home") + " --script " + (folder / "run.script") + " --capture-dir " +
                                     (folder / "Captures"),
                                 output);
    }

    // The journey up to the main screen's capture and its next-car tap, then the run's end a second later.
    std::string FirstPart() const
    {
        const size_t capture = journey.find("capture 04-MainMenu\n");
        if (capture == std::string::npos)
            return std::string();
        const size_t tap = journey.find(" tap 0 ", capture);
        const size_t end = tap == std::string::npos ? std::string::npos : journey.find('\n', tap);
        if (end == std::string::npos)
            return std::string();
        const size_t tick = journey.rfind('@', tap);
        return journey.substr(0, end + 1) + "@" + std::to_string(std::stoll(journey.substr(tick + 1)) + 60) +
               " terminate\n";
    }

    // The journey's event lines from the comment line that begins with `from` to the one that begins with
    // `to`, moved so that the first comes at `at` [ticks].
    std::vector<std::string> Segment(const std::string& from, const std::string& to, long long at) const
    {
        const size_t begin = journey.find("# " + from);
        const size_t end = journey.find("# " + to, begin);
        std::vector<std::string> moved;
        if (begin == std::string::npos || end == std::string::npos)
            return moved;
        long long shift = 0;
        bool first = true;
        size_t line = begin;
        while (line < end)
        {
            const size_t next = journey.find('\n', line) + 1;
            if (journey[line] == '@')
            {
                const long long tick = std::stoll(journey.substr(line + 1));
                if (first)
                    shift = at - tick, first = false;
                const size_t space = journey.find(' ', line);
                moved.push_back("@" + std::to_string(tick + shift) + journey.substr(space, next - space));
            }
            line = next;
        }
        return moved;
    }

    // The run's levels and captures lines, for failure messages.
    std::string Context() const
    {
        return JourneyOutputLine(output, "kavra-player: levels: ") + "\n" +
               JourneyOutputLine(output, "kavra-player: script captures: ");
    }

    // A member of the stored profile document (the game's JSON of texts) as the preferences file holds it.
    std::string StoredMember(const std::string& name) const
    {
        const std::string stored = ReadJourneyFile(folder / ("Preferences/" + std::string(gamebundle::kSeededPreferencesFile)));
        const std::string key = "\"" + name + "\":\"";
        const size_t at = stored.find(key);
        return at == std::string::npos ? "(absent)"
                                       : stored.substr(at + key.size(), stored.find('"', at + key.size()) - at - key.size());
    }

    TemporaryFolder folder;
    std::string journey;
    std::string output;
};

// The events of the script as the host parses it.
EventScript ParsedJourney(const std::string& text)
{
    EventScript script;
    std::string error;
    EXPECT_TRUE(ParseEventScript(text, "journey", script, error)) << error << "\n" << text;
    return script;
}
} // namespace

// The script keeps the host's rules, taps inside the view only, captures each screen once in journey order
// and ends the run; the race input's touches come after the pre-race panel's tap, on the landscape HUD's
// pedals, and the finger lifts before the results are tapped.
TEST(GameJourneyScript, TheScriptParsesTapsInsideTheViewAndCapturesEveryScreenInOrder)
{
    std::string text;
    std::string error;
    ASSERT_TRUE(gamebundle::MakeJourneyScript(JourneyButtonPlaces(), kJourneyRaceInput, text, error)) << error;
    const EventScript script = ParsedJourney(text);
    ASSERT_FALSE(script.events.empty());

    std::vector<std::string> captures;
    for (const ScriptEvent& event : script.events)
    {
        if (event.kind == ScriptEvent::kCapture)
            captures.push_back(event.target);
        if (event.kind == ScriptEvent::kTouch)
        {
            EXPECT_GE(event.numbers[0], 0.0) << event.line;
            EXPECT_LE(event.numbers[0], gamebundle::kJourneyViewWidth) << event.line;
            EXPECT_GE(event.numbers[1], 0.0) << event.line;
            EXPECT_LE(event.numbers[1], gamebundle::kJourneyViewHeight) << event.line;
        }
    }
    std::vector<std::string> expected;
    for (const gamebundle::JourneyCapture& capture : gamebundle::JourneyCaptures())
        expected.push_back(capture.name);
    EXPECT_EQ(captures, expected);
    EXPECT_EQ(expected.front(), "00-Boot");
    EXPECT_EQ(expected.back(), "10-MainMenu");
    EXPECT_EQ(script.events.back().kind, ScriptEvent::kTerminate);

    // The journey's level names, in order: what the player's levels line of a whole journey reads.
    std::string levels;
    for (int32_t scene : gamebundle::JourneyScenes())
        levels += (levels.empty() ? "" : ", ") + std::string(game::texts::kSceneNames[scene]);
    EXPECT_EQ(levels, "Boot, Splash, Language, Title, MainMenu, RaceSetup, Showroom, Race, Results, ProfileSync, "
                      "MainMenu");

    // The buttons' centres: 375 / 768 points a unit about the view's centre (333.5, 187.5), the
    // registration panel's button where the panel has slid to.
    EXPECT_NE(text.find("tap 0 333.5 275.4\n"), std::string::npos) << text; // Register (0, -180)
    EXPECT_NE(text.find("tap 0 255.4 290.0\n"), std::string::npos) << text; // Later (-160, -210)
    EXPECT_NE(text.find("tap 0 333.5 246.1\n"), std::string::npos) << text; // Start (0, -120)
    EXPECT_NE(text.find("tap 0 567.9 187.5\n"), std::string::npos) << text; // Next (480, 0)
    EXPECT_NE(text.find("tap 0 333.5 324.2\n"), std::string::npos) << text; // Continue (0, -280)

    // The accelerator's finger on its pad's middle in the landscape HUD (478, -60), down for the race and
    // lifted before the results' taps; the brake's second finger on the mirrored pad (-478, -60).
    const size_t pedal = text.find("touch 0 began 566.9 216.8\n");
    const size_t lifted = text.find("touch 0 ended 566.9 216.8\n");
    const size_t results = text.find("capture 08-Results\n");
    ASSERT_NE(pedal, std::string::npos) << text;
    ASSERT_NE(lifted, std::string::npos) << text;
    EXPECT_LT(pedal, lifted);
    EXPECT_LT(lifted, results);
    const size_t brake = text.find("touch 1 began 100.1 216.8\n");
    ASSERT_NE(brake, std::string::npos) << text;
    auto tickOf = [&](size_t at) { return std::stoll(text.substr(text.rfind('@', at) + 1)); };
    EXPECT_EQ(tickOf(brake) - tickOf(pedal), 39 * 60);
}

TEST(GameJourneyScript, AMissingButtonOrABadRaceInputLineIsNamed)
{
    struct Case
    {
        const char* missing; // the path left out of the places; null: none
        const char* raceInput;
        const char* error;
    };
    const Case cases[] = {
        {"UI Root/Title/Start", kJourneyRaceInput, "no place for the button UI Root/Title/Start of scene 3 (Title)"},
        {"UI Root/MainScreen/Arrows/Next", kJourneyRaceInput,
         "no place for the button UI Root/MainScreen/Arrows/Next of scene 4 (MainMenu)"},
        {"UI Root/Buttons/Continue", kJourneyRaceInput,
         "no place for the button UI Root/Buttons/Continue of scene 17 (Results)"},
        {nullptr, "@1.0s touch 0 began 356 640\n@40 touch 1 began 300 640\n",
         "race input line 2: \"@SECONDSs\" expected, not \"@40\""},
        {nullptr, "@-1s quit\n", "race input line 1: \"@SECONDSs\" expected, not \"@-1s\""},
    };
    for (const Case& c : cases)
    {
        std::vector<gamebundle::MenuButtonPlace> places;
        for (const gamebundle::MenuButtonPlace& place : JourneyButtonPlaces())
            if (c.missing == nullptr || place.path != c.missing)
                places.push_back(place);
        std::string text = "untouched";
        std::string error;
        EXPECT_FALSE(gamebundle::MakeJourneyScript(places, c.raceInput, text, error)) << c.error;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(text, "untouched");
    }
}

// The journey's first part (the splash to the main screen) on the null device: the levels by name in order,
// no script exception, every capture line reached (none written: the null device has no pixels), and the
// next-car arrow's choice stored.
TEST_F(GameJourneyRun, TheFirstPartOnTheNullDeviceReachesTheMainScreenWithTheNextCarChosen)
{
    ASSERT_NO_FATAL_FAILURE(WriteBundle(""));
    const std::string script = FirstPart();
    ASSERT_FALSE(script.empty()) << journey;
    ASSERT_EQ(Play(script, "none"), 0) << output;
    const std::vector<int32_t> scenes(gamebundle::JourneyScenes().begin(), gamebundle::JourneyScenes().begin() + 5);
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: levels: "), "kavra-player: levels: " + JourneyLevels(scenes))
        << Context();
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: script captures: "),
              "kavra-player: script captures: 4 asked, 0 written");
    EXPECT_EQ(StoredMember("selectedCar"), "1");
}

// The journey on the null device up to the race: every screen before it passes by the script's taps and
// swipes, the race level loads and sets the mode-4 race up (its scene holds no leaderboard screen, which that
// set-up takes away) without a script exception.
TEST_F(GameJourneyRun, TheJourneyOnTheNullDeviceReachesTheRaceWithoutAScriptException)
{
    ASSERT_NO_FATAL_FAILURE(WriteBundle(""));
    const size_t capture = journey.find("capture 07-Race\n");
    ASSERT_NE(capture, std::string::npos) << journey;
    const size_t tick = journey.rfind('@', capture);
    const std::string script = journey.substr(0, capture + std::string("capture 07-Race\n").size()) + "@" +
                               std::to_string(std::stoll(journey.substr(tick + 1)) + 300) + " terminate\n";
    ASSERT_EQ(Play(script, "none"), 0) << output;
    const std::vector<int32_t> scenes(gamebundle::JourneyScenes().begin(), gamebundle::JourneyScenes().begin() + 8);
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: levels: "), "kavra-player: levels: " + JourneyLevels(scenes))
        << Context();
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    EXPECT_EQ(StoredMember("selectedCar"), "1");
}

// The whole journey on the null device: the levels line is exactly the journey's, no script exception,
// every capture line reached, and the stored profile holds the second car, one race more, the results'
// soft currency counted in and no achievement detour (scene 21 is not among the levels).
// A suite of its own (its own process beside the others): the whole journey runs about 13,400 frames.
class GameJourneyWhole : public GameJourneyRun
{
};

TEST_F(GameJourneyWhole, TheWholeJourneyOnTheNullDevicePassesEveryScreenAndStoresTheRace)
{
    ASSERT_NO_FATAL_FAILURE(WriteBundle(""));
    ASSERT_EQ(Play(journey, "none"), 0) << output;
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: levels: "),
              "kavra-player: levels: " + JourneyLevels(gamebundle::JourneyScenes()))
        << "the journey ended in the wrong scene\n" << Context();
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    const size_t captures = gamebundle::JourneyCaptures().size();
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: script captures: "),
              "kavra-player: script captures: " + std::to_string(captures) + " asked, 0 written");
    EXPECT_EQ(StoredMember("selectedCar"), "1");
    EXPECT_EQ(StoredMember("racesCompleted"), std::to_string(gamebundle::kSeededRacesCompleted + 1));
    EXPECT_GT(std::stoi("0" + StoredMember("softCurrency")), gamebundle::kSeededSoftCurrency);
}

// Mesa's OpenGL ES 3 draws the first part: each screen's capture is a PNG of the landscape screen that shows
// more than one flat colour (the screen's widgets over the clear colour, or the showroom's car).
TEST_F(GameJourneyRun, TheFirstPartOnMesaCapturesEachScreenAsAPngOfTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(WriteBundle(""));
    ASSERT_EQ(Play(FirstPart(), "gles3"), 0) << output;
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: script captures: "),
              "kavra-player: script captures: 4 asked, 4 written");
    for (const gamebundle::JourneyCapture& capture : gamebundle::JourneyCaptures())
    {
        if (capture.name > "04-MainMenu")
            break;
        const std::string file = ReadJourneyFile(folder / ("Captures/" + capture.name + ".png"));
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(imagefixture::DecodePngRGBA(std::vector<uint8_t>(file.begin(), file.end()), width, height, rgba))
            << capture.name;
        EXPECT_EQ(width, 1334) << capture.name;
        EXPECT_EQ(height, 750) << capture.name;
        bool flat = true;
        for (size_t i = 4; i < rgba.size() && flat; i += 4)
            flat = rgba[i] == rgba[0] && rgba[i + 1] == rgba[1] && rgba[i + 2] == rgba[2];
        EXPECT_FALSE(flat) << capture.name;
    }
}

// The main screen's capture shows the header bar's background colour (the looks' header sprite, 134 of the
// screen's 768 units high) across its top rows, over the showroom's sky.
TEST_F(GameJourneyRun, TheMainScreensCaptureShowsTheHeaderBarAcrossItsTopRows)
{
    ASSERT_NO_FATAL_FAILURE(WriteBundle(""));
    ASSERT_EQ(Play(FirstPart(), "gles3"), 0) << output;
    const std::string file = ReadJourneyFile(folder / "Captures/04-MainMenu.png");
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(imagefixture::DecodePngRGBA(std::vector<uint8_t>(file.begin(), file.end()), width, height, rgba));
    ASSERT_EQ(width, 1334);
    ASSERT_EQ(height, 750);
    uint8_t header[3];
    gamebundle::SpriteColour(gamebundle::kLooksHeaderBarSprite, header);
    // The bar's middle half across, in its top 40 units (its caption and icons take a little of it); the sky
    // below the bar is not its colour.
    auto share = [&](int firstRow, int lastRow)
    {
        int inside = 0, total = 0;
        for (int y = firstRow; y < lastRow; ++y)
            for (int x = width / 4; x < width * 3 / 4; ++x)
            {
                const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                bool near = true;
                for (int c = 0; c < 3; ++c)
                    near = near && std::abs(int(p[c]) - int(header[c])) <= 3;
                inside += near ? 1 : 0;
                ++total;
            }
        return float(inside) / float(total);
    };
    EXPECT_GT(share(0, 750 * 40 / 768), 0.8f);
    EXPECT_LT(share(height / 2, height / 2 + 20), 0.1f);
}

// The race road's two swipes, on the game bundle started at the mode select: three one-card drags on the
// centred card bring mode 4's card to the middle (a tap there goes on: mode 1's card, first in the list, would
// take it on its locked variant row), and the track select's carousel follows the finger (its scene holds no
// camera of its own: it takes the UI's event camera) to the second track.
TEST_F(GameJourneyRun, TheModeCardsAndTheTrackCardsFollowTheJourneysDrags)
{
    ASSERT_NO_FATAL_FAILURE(WriteBundle("15"));
    // The mode select from its start, then the track select but for its race button's tap (the race's level
    // is another test's).
    std::vector<std::string> lines = Segment("15 mode select", "16 track select", 60);
    const std::vector<std::string> track = Segment("16 track select", "23 race", 600);
    ASSERT_EQ(lines.size(), 5u) << journey;
    ASSERT_EQ(track.size(), 3u) << journey;
    lines.insert(lines.end(), track.begin(), track.end() - 1);
    std::string untilSelect;
    for (const std::string& line : lines)
        untilSelect += line;
    untilSelect += "@900 terminate\n";
    ASSERT_EQ(Play(untilSelect, "none"), 0) << output;
    EXPECT_EQ(JourneyOutputLine(output, "kavra-player: levels: "),
              "kavra-player: levels: " + JourneyLevels({int32_t(SceneId::RaceSetup), int32_t(SceneId::Showroom)}))
        << untilSelect << Context();
    EXPECT_NE(output.find(", 0 script exceptions\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("SwipeCarousel: no event camera"), std::string::npos) << output;
}
