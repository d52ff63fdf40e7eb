#include "Tools/GameData/GameJourney.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Game/App/Navigation/SceneId.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Scenes/RaceResultsScene.h"

namespace gamebundle
{
namespace
{
using game::SceneId;

// The navigator's fades [s] and what a level load takes on the virtual clock beside them: a screen left at
// t over a fade-out of f is on screen, faded in, by t + f + kLoad + kFade.
constexpr double kFade = 0.6;
constexpr double kLoad = 0.6;
// The title leaves over a longer fade.
constexpr double kTitleFade = 1.2;
// The race level loads a whole track, car and HUD after a full collection.
constexpr double kRaceLoad = 1.8;
// After a screen is faded in, before its capture and its first action.
constexpr double kCaptureDelay = 0.2;
constexpr double kFirstActionDelay = 0.4;

// The splash takes touches once a second of frame time has passed.
constexpr double kSplashTap = 1.2;
// The account forms' panels slide for 0.4 s; a popup's frame grows for 0.25 s.
constexpr double kPanelSlide = 0.8;
constexpr double kPopupOpen = 0.8;
// The main screen's side bar slides its buttons in one after another, and the icon bar opens its icons.
constexpr double kSideBarIn = 1.6;
constexpr double kCarShown = 1.0;
constexpr double kIconBarOpen = 1.0;
// The mode list is built 0.1 s after the screen starts; each drag moves it one card (600 units) slowly, so
// that it keeps no momentum, and the list centres on the nearest card. A drag starts on the centred card's
// right margin, beside its variant rows' buttons (420 units wide about the middle), which take no drags.
constexpr double kModeDragSeconds = 0.8;
constexpr double kModeCentre = 1.0;
constexpr int kModeCard = 3; // mode 4's card: modes 1 to 4 in order
constexpr float kModeCardWidth = 600.0f;
constexpr float kModeDragFromX = 250.0f;
// The track carousel turns one page a swipe of more than a quarter of its 900 units.
constexpr float kTrackDragUnits = 450.0f;
constexpr double kTrackDragSeconds = 0.5;
constexpr double kTrackCentre = 1.2;
// The race: the pre-race panel's done button starts the countdown (after the 0.8-s fade; go 8.3 s later);
// the race input's times count from there. Then mode 4's two laps (measured: the finish 174.8 s after the
// tap), the result notice (5.3 s), the fade and the results' load: the results are on screen by the tap
// + kRaceSeconds.
constexpr double kRaceSeconds = 186.0;
// The results show their rows, then count; a tap pays the rest at once and the buttons panel shows.
constexpr double kResultsRows = 2.0;
constexpr double kResultsButtons = 1.5;
// Continue plays the results panel away (0.4 s), then the next panel grows in (0.4 s).
constexpr double kNextPanelIn = 1.2;
// The profile synchronisation passes on (no player name) to the pending main screen.
constexpr double kSyncPass = 2.4;
// The last screen is held a little after its capture.
constexpr double kEndHold = 0.5;

// Places the journey taps that the screens make at run time (not among the levels' written buttons), in
// UI units about the UI root (x right, y up; 768 units across the screen's height).
struct UiPoint
{
    float x;
    float y;
};
// The registration panel is written off screen, slid in from 1200 units right of its place.
constexpr float kRegistrationPanelFromX = 1200.0f;
// The skip-account confirmation: the popup's primary button, on its frame at the popup root.
constexpr UiPoint kPopupPrimaryButton = {120.0f, -80.0f};
// The side bar, anchored at 6 % of the width from the left and 22 % of the height from the top, its
// buttons 120 units apart below its first; the screen is 768 x 1334 / 750 units wide.
constexpr UiPoint kSideButton0 = {-0.5f * kMenuUiWidth + 0.06f * kMenuUiWidth, 384.0f - 0.22f * 768.0f};
// Menu A opens beside side button 0: its icons at (c + 2) cells of 90 units from its anchor, parked 120
// units left of the bar.
constexpr UiPoint kMenuAIcon1 = {kSideButton0.x - 120.0f + 3.0f * 90.0f, kSideButton0.y};
// The centred mode card's middle.
constexpr UiPoint kModeCardCentre = {0.0f, 0.0f};
// The centred track card's race button: 200 units below the card's middle, the card 45 units up.
constexpr UiPoint kTrackRaceButton = {0.0f, 45.0f - 200.0f};
// The pre-race panel's done button, below the set-up list.
constexpr UiPoint kPreRaceDone = {0.0f, -240.0f};
// The results: a tap anywhere pays the count.
constexpr UiPoint kResultsPayTap = {0.0f, 120.0f};
// After Continue the next panel grows in with its home button.
constexpr UiPoint kResultsHome = {game::kResultsNextHome[0], game::kResultsNextHome[1]};
// The race HUD's pedals in the seeded profile's tilt controls, laid out by default on the 1366-unit-wide
// UI: the accelerator's pad 30 % of the width wide (410 units) against the right edge, its middle 60 units
// below the screen's; the brake's the same against the left edge.
constexpr UiPoint kRaceAccelerator = {683.0f - 0.5f * 410.0f, -60.0f};
constexpr UiPoint kRaceBrake = {-kRaceAccelerator.x, kRaceAccelerator.y};

struct ViewPoint
{
    float x;
    float y;
};

ViewPoint ToView(UiPoint point)
{
    const MenuButtonPlace place{0, "", "", point.x, point.y};
    const ScreenPoint screen = MenuButtonScreenCentre(place, kJourneyViewWidth, kJourneyViewHeight);
    return {screen.x, screen.y};
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// The script's lines, in time order, and the clock they are written at.
class JourneyWriter
{
public:
    double now = 0.0;

    void Comment(const std::string& text) { m_Text += "# " + text + "\n"; }
    void Line(double at, const std::string& command) { m_Text += "@" + Tick(at) + " " + command + "\n"; }
    void Tap(double at, ViewPoint point)
    {
        Line(at, "tap 0 " + Number(point.x) + " " + Number(point.y));
    }
    void Drag(double at, ViewPoint from, ViewPoint to, double seconds)
    {
        Line(at, "drag 0 " + Number(from.x) + " " + Number(from.y) + " " + Number(to.x) + " " + Number(to.y) +
                     " ticks=" + std::to_string(int(std::lround(seconds * 60.0))));
    }
    void Capture(double at, const std::string& name) { Line(at, "capture " + name); }
    const std::string& Text() const { return m_Text; }

private:
    // Turns, so that equal times stay equal and the order is the file's.
    static std::string Tick(double seconds) { return std::to_string(std::lround(seconds * 60.0)); }
    std::string m_Text;
};

const char* SceneName(int32_t scene)
{
    return game::texts::kSceneNames[scene];
}

std::string CaptureName(size_t index)
{
    char prefix[8];
    std::snprintf(prefix, sizeof(prefix), "%02zu-", index);
    return prefix + std::string(SceneName(JourneyScenes()[index]));
}

// The scenes that pass straight on and have no capture of their own.
bool PassesOn(int32_t scene)
{
    return scene == int32_t(SceneId::Splash) || scene == int32_t(SceneId::ProfileSync);
}

// The race input's lines moved by offset seconds: finger 0 holds the accelerator and finger 1 works the
// brake, at their pads' middles in the landscape view; another finger keeps its distance from the portrait
// view's nearest edges (375 x 667 points).
bool MoveRaceInput(const std::string& raceInput, double offset, JourneyWriter& out, ViewPoint& held,
                   std::string& error)
{
    std::istringstream lines(raceInput);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream words(line.substr(first));
        std::string when;
        words >> when;
        char* end = nullptr;
        const bool seconds = when.size() > 2 && when[0] == '@' && when.back() == 's';
        const double value = seconds ? std::strtod(when.c_str() + 1, &end) : -1.0;
        if (!seconds || end != when.c_str() + when.size() - 1 || !(value >= 0.0))
        {
            error = "race input line " + std::to_string(number) + ": \"@SECONDSs\" expected, not \"" + when + "\"";
            return false;
        }
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        // touch ID PHASE X Y [...]
        if (parts.size() >= 5 && parts[0] == "touch")
        {
            constexpr float kPortraitWidth = 375.0f;
            constexpr float kPortraitHeight = 667.0f;
            float x = std::strtof(parts[3].c_str(), nullptr);
            float y = std::strtof(parts[4].c_str(), nullptr);
            if (parts[1] == "0" || parts[1] == "1")
            {
                const ViewPoint pedal = ToView(parts[1] == "0" ? kRaceAccelerator : kRaceBrake);
                x = pedal.x;
                y = pedal.y;
            }
            else
            {
                if (x > 0.5f * kPortraitWidth)
                    x = kJourneyViewWidth - (kPortraitWidth - x);
                if (y > 0.5f * kPortraitHeight)
                    y = kJourneyViewHeight - (kPortraitHeight - y);
            }
            parts[3] = Number(x);
            parts[4] = Number(y);
            if (parts[1] == "0" && parts[2] == "began")
                held = {x, y};
        }
        std::string command;
        for (const std::string& part : parts)
            command += (command.empty() ? "" : " ") + part;
        out.Line(offset + value, command);
    }
    return true;
}
} // namespace

const std::vector<int32_t>& JourneyScenes()
{
    static const std::vector<int32_t> scenes = {
        int32_t(SceneId::Boot),       int32_t(SceneId::Splash),   int32_t(SceneId::Language),
        int32_t(SceneId::Title),      int32_t(SceneId::MainMenu), int32_t(SceneId::RaceSetup),
        int32_t(SceneId::Showroom),   int32_t(SceneId::Race),     int32_t(SceneId::Results),
        int32_t(SceneId::ProfileSync), int32_t(SceneId::MainMenu)};
    return scenes;
}

std::vector<JourneyCapture> JourneyCaptures()
{
    std::vector<JourneyCapture> captures;
    for (size_t i = 0; i < JourneyScenes().size(); ++i)
        if (!PassesOn(JourneyScenes()[i]))
            captures.push_back({CaptureName(i), JourneyScenes()[i]});
    return captures;
}

bool MakeJourneyScript(const std::vector<MenuButtonPlace>& places, const std::string& raceInput,
                       std::string& script, std::string& error)
{
    auto button = [&](int32_t scene, const std::string& path, ViewPoint& point)
    {
        for (const MenuButtonPlace& place : places)
            if (place.scene == scene && place.path == path)
            {
                const ScreenPoint screen = MenuButtonScreenCentre(place, kJourneyViewWidth, kJourneyViewHeight);
                point = {screen.x, screen.y};
                return true;
            }
        error = "no place for the button " + path + " of scene " + std::to_string(scene) + " (" +
                SceneName(scene) + ")";
        return false;
    };
    ViewPoint registerButton{}, laterButton{}, startButton{}, nextCar{}, continueButton{};
    if (!button(int32_t(SceneId::Language), "UI Root/Account/LoginPanel/Register", registerButton) ||
        !button(int32_t(SceneId::Language), "UI Root/Account/RegistrationPanel/Later", laterButton) ||
        !button(int32_t(SceneId::Title), "UI Root/Title/Start", startButton) ||
        !button(int32_t(SceneId::MainMenu), "UI Root/MainScreen/Arrows/Next", nextCar) ||
        !button(int32_t(SceneId::Results), "UI Root/Buttons/Continue", continueButton))
        return false;
    laterButton.x -= kRegistrationPanelFromX * kJourneyViewHeight / float(kMenuManualHeight);

    JourneyWriter out;
    out.Comment("The game's journey (kavra-player --script, make game), written by kavra-game-data from the");
    out.Comment("places it gave the buttons: each tap at a button's centre in points of the 667 x 375 view.");
    size_t screen = 0;
    double t = 0.0;
    // Leaves the screen at time t over the fade-out: the next one is faded in after its load.
    auto arrive = [&](double fadeOut, double load)
    {
        ++screen;
        t += fadeOut + load + kFade;
    };
    auto capture = [&](double at)
    {
        out.Capture(at, CaptureName(screen));
    };

    out.Comment("0 splash: a tap once its first second has passed");
    capture(kSplashTap - kCaptureDelay);
    t = kSplashTap;
    out.Tap(t, ToView({0.0f, 0.0f}));
    out.Comment("1 language: a returning player passes on to the account forms");
    arrive(kFade, kLoad);
    arrive(kFade, kLoad);
    out.Comment("2 account forms: to the registration panel, its later button, then the confirmation");
    capture(t + kCaptureDelay);
    t += kFirstActionDelay;
    out.Tap(t, registerButton);
    t += kPanelSlide;
    out.Tap(t, laterButton);
    t += kPopupOpen;
    out.Tap(t, ToView(kPopupPrimaryButton));
    arrive(kFade, kLoad);
    out.Comment("3 title: start");
    capture(t + kCaptureDelay);
    t += kFirstActionDelay;
    out.Tap(t, startButton);
    arrive(kTitleFade, kLoad);
    out.Comment("4 main screen: the next car, side button 0, then menu A's second icon");
    t += kSideBarIn;
    capture(t - kCaptureDelay);
    out.Tap(t, nextCar);
    t += kCarShown;
    out.Tap(t, ToView(kSideButton0));
    t += kIconBarOpen;
    out.Tap(t, ToView(kMenuAIcon1));
    arrive(kFade, kLoad);
    out.Comment("15 mode select: a card at a time to mode 4's, then a tap on it");
    capture(t + kCaptureDelay);
    t += kFirstActionDelay;
    for (int card = 0; card < kModeCard; ++card)
    {
        out.Drag(t, ToView({kModeDragFromX, 0.0f}), ToView({kModeDragFromX - kModeCardWidth, 0.0f}), kModeDragSeconds);
        t += kModeDragSeconds + kModeCentre;
    }
    out.Tap(t, ToView(kModeCardCentre));
    arrive(kFade, kLoad);
    out.Comment("16 track select: one page on to track 2, then its race button");
    capture(t + kCaptureDelay);
    t += kFirstActionDelay;
    out.Drag(t, ToView({0.5f * kTrackDragUnits, 0.0f}), ToView({-0.5f * kTrackDragUnits, 0.0f}), kTrackDragSeconds);
    t += kTrackDragSeconds + kTrackCentre;
    out.Tap(t, ToView(kTrackRaceButton));
    arrive(kFade, kRaceLoad);
    out.Comment("23 race: the pre-race panel's done, then the race input to the finish");
    capture(t + kCaptureDelay);
    t += kFirstActionDelay;
    out.Tap(t, ToView(kPreRaceDone));
    ViewPoint held = ToView({0.0f, 0.0f});
    if (!MoveRaceInput(raceInput, t, out, held, error))
        return false;
    t += kRaceSeconds;
    ++screen;
    out.Comment("17 results: the race's finger lifts, a tap pays the count, continue, then the next panel's home");
    out.Line(t, "touch 0 ended " + Number(held.x) + " " + Number(held.y));
    capture(t + kCaptureDelay);
    t += kResultsRows;
    out.Tap(t, ToView(kResultsPayTap));
    t += kResultsButtons;
    out.Tap(t, continueButton);
    t += kNextPanelIn;
    out.Tap(t, ToView(kResultsHome));
    out.Comment("26 profile sync: an upload is needed but there is no player name: it passes on");
    arrive(kFade, kLoad);
    t += kSyncPass;
    ++screen;
    out.Comment("4 the main screen again");
    t += kSideBarIn;
    capture(t);
    out.Line(t + kEndHold, "terminate");
    script = out.Text();
    return true;
}

bool WriteJourneyScript(const std::string& dataFolder, const std::string& raceInputFile, std::string& error)
{
    std::ifstream in(raceInputFile, std::ios::binary);
    if (!in)
    {
        error = "cannot read the race input " + raceInputFile;
        return false;
    }
    const std::string raceInput((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string script;
    if (!MakeJourneyScript(MenuButtonPlaces(), raceInput, script, error))
        return false;
    std::filesystem::path folder = std::filesystem::path(dataFolder).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    const std::string path = (folder.parent_path().empty() ? std::filesystem::path(".") : folder.parent_path()) /
                             kJourneyScriptName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}
} // namespace gamebundle
