#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/App/Navigation/SceneId.h"
#include "Game/GameTexts.h"
#include "Platform/Host/EventScript.h"
#include "Tools/GameData/GameJourney.h"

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
// and ends the run; the race input's touches come after the pre-race panel's tap, the accelerator kept at
// its distance from the bottom right corner, and the finger lifts before the results are tapped.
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

    // The accelerator's finger: 19 points from the right and 27 from the bottom in both views, down for
    // the race and lifted before the results' taps; the brake's second finger a second on the straight.
    const size_t pedal = text.find("touch 0 began 648.0 348.0\n");
    const size_t lifted = text.find("touch 0 ended 648.0 348.0\n");
    const size_t results = text.find("capture 08-Results\n");
    ASSERT_NE(pedal, std::string::npos) << text;
    ASSERT_NE(lifted, std::string::npos) << text;
    EXPECT_LT(pedal, lifted);
    EXPECT_LT(lifted, results);
    const size_t brake = text.find("touch 1 began 592.0 348.0\n");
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
