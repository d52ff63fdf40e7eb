// The career event pages and buttons on objects made in code: the medal sprite of every code (gold,
// silver and bronze keep their colour, any other code shows bronze in black), the best result with the
// medal it earns and the caption emptied for no result, and the button's number read back from its text
// and handed to its click callback.

#include <string>

#include "Game/Data/Career.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace careereventpagetest
{
// Keeps the numbers and pages the callbacks were run with.
struct ClickProbe : vantor::Object
{
    VANTOR_DECLARE_CLASS(ClickProbe);
    // Raised by both callbacks, so a test uses one probe for one kind of click and reads the total
    // as the number of clicks that reached it.
    int32_t calls;
    int32_t lastNumber;
    vantor::Ref<game::EventPage> lastPage;
};

namespace
{
// Matches the call shape of a registered method: the object first, then the one argument, then a
// method pointer that goes unused here.
void ClickProbe_OnNumber(ClickProbe* self, int32_t number, const vantor::Method*)
{
    vantor::Ref<ClickProbe> probe(self);
    probe->calls += 1;
    probe->lastNumber = number;
}
void ClickProbe_OnPage(ClickProbe* self, game::EventPage* page, const vantor::Method*)
{
    vantor::Ref<ClickProbe> probe(self);
    probe->calls += 1;
    probe->lastPage = page;
}
} // namespace

// The quoted method names are the ones the tests pass to FindMethod, so a rename here has to be
// made there too.
VANTOR_CLASS_BEGIN(ClickProbe, "CareerEventPageTests", "ClickProbe", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(lastNumber, vantor::kFieldPublic)
VANTOR_FIELD(lastPage, vantor::kFieldPublic)
VANTOR_METHOD("OnNumber", &ClickProbe_OnNumber)
VANTOR_METHOD("OnPage", &ClickProbe_OnPage)
VANTOR_CLASS_END()

namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

constexpr vantor::DescribeFn kCareerEventPageTestClasses[] = {&ClickProbe::VantorDescribe};
// The bool exists for its initialiser: the image with the probe class is handed over during static
// initialisation, before the test bodies run.
const bool s_CareerEventPageImageHandedOver = kavraengine::AddScriptImage(
    {"KavraCareerEventPageTests.dll", kCareerEventPageTestClasses, std::size(kCareerEventPageTestClasses)});

// Three different channel values, none of them 0 or 1, so black, white or swapped channels cannot
// pass for the kept colour.
const ke::Color kTint{0.9f, 0.8f, 0.7f, 1.0f};

class CareerEventPageTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        event = game::CareerEvent::New();
        // The three thresholds rise from gold to bronze, and the results used in the tests are
        // picked to fall before, between, on and after them.
        event->goldThreshold = S("01:00:000");
        event->silverThreshold = S("01:10:000");
        event->bronzeThreshold = S("01:20:000");
        ::GameObject& pageObject = MakeObject("Page");
        page = AddBehaviour<game::EventPage>(pageObject);
        // Page and button share one event, so the same result has to earn the same medal on both.
        page->event = event;
        page->medalSprite = MakeSprite("Page medal");
        page->bestResultLabel = MakeLabel("Best");
        page->bestCaptionLabel = MakeLabel("Caption");
        // The caption starts with a text, otherwise emptying it could not be seen.
        Ref<uikit::UILabel>(page->bestCaptionLabel)->SetText(S("Best time"));
        ::GameObject& buttonObject = MakeObject("Button");
        button = AddBehaviour<game::EventButton>(buttonObject);
        button->event = event;
        button->medalSprite = MakeSprite("Button medal");
        // No click callback is set on either object, and the page's title, gold, silver and
        // picture fields stay unset; the tests rely on these gaps and fill some of them later.
        button->numberLabel = MakeLabel("Number");
    }
    uikit::UISprite* MakeSprite(const char* name)
    {
        uikit::UISprite* sprite = AddBehaviour<uikit::UISprite>(MakeObject(name));
        sprite->SetColor(kTint);
        return sprite;
    }
    uikit::UILabel* MakeLabel(const char* name) { return AddBehaviour<uikit::UILabel>(MakeObject(name)); }
    static std::string SpriteName(const vantor::Ref<uikit::UISprite>& sprite)
    {
        return Utf8(Ref<uikit::UISprite>(sprite)->GetSpriteName());
    }
    static ke::Color SpriteColour(const vantor::Ref<uikit::UISprite>& sprite)
    {
        return Ref<uikit::UISprite>(sprite)->GetColor();
    }

    Ref<game::CareerEvent> event;
    // SetUp fills these anew for each test, since the test framework makes a fresh fixture every
    // time.
    game::EventPage* page = nullptr;
    game::EventButton* button = nullptr;
};

TEST_F(CareerEventPageTest, EveryMedalCodeOnPagesAndButtons)
{
    struct Case
    {
        int32_t code;
        const char* sprite;
        bool black;
    };
    // Codes 2 and 6 share the bronze sprite, so only the colour check tells them apart.
    const Case cases[] = {
        {0, t::kMedalGoldSprite, false},   {1, t::kMedalSilverSprite, false},
        {2, t::kMedalBronzeSprite, false}, {6, t::kMedalBronzeSprite, true},
        {9, t::kMedalBronzeSprite, true},
    };
    for (const Case& c : cases)
    {
        // The tint is put back on every turn: without this the black left by code 6 would let code
        // 9 pass even if it set no colour.
        Ref<uikit::UISprite>(page->medalSprite)->SetColor(kTint);
        Ref<uikit::UISprite>(button->medalSprite)->SetColor(kTint);
        page->SetMedal(c.code);
        button->SetMedal(c.code);
        const ke::Color expected = c.black ? ke::Color{0.0f, 0.0f, 0.0f, 1.0f} : kTint;
        // Pointers to the two fields let the page and the button go through the same checks.
        for (const Ref<uikit::UISprite>* sprite : {&page->medalSprite, &button->medalSprite})
        {
            EXPECT_EQ(SpriteName(*sprite), c.sprite) << c.code;
            const ke::Color colour = SpriteColour(*sprite);
            EXPECT_EQ(colour.r, expected.r) << c.code;
            EXPECT_EQ(colour.g, expected.g) << c.code;
            EXPECT_EQ(colour.b, expected.b) << c.code;
            EXPECT_EQ(colour.a, expected.a) << c.code;
        }
    }
}

TEST_F(CareerEventPageTest, TheBestResultShowsItsMedalAndNoResultEmptiesTheCaption)
{
    struct Case
    {
        const char* result;
        const char* sprite;
    };
    // Against the thresholds of SetUp, 00:59:000 beats gold at 01:00:000, while 01:05:000 misses
    // gold but is within silver at 01:10:000.
    const Case cases[] = {
        {"00:59:000", t::kMedalGoldSprite},
        {"01:05:000", t::kMedalSilverSprite},
        {"01:20:000", t::kMedalBronzeSprite}, // equal to the threshold: earned
    };
    for (const Case& c : cases)
    {
        page->SetBestResult(S(c.result));
        EXPECT_EQ(Utf8(page->GetBestResultText()), c.result);
        EXPECT_EQ(SpriteName(page->medalSprite), c.sprite) << c.result;
        EXPECT_EQ(Utf8(Ref<uikit::UILabel>(page->bestCaptionLabel)->GetText()), "Best time") << c.result;
        button->SetMedalForResult(S(c.result));
        EXPECT_EQ(SpriteName(button->medalSprite), c.sprite) << c.result;
    }
    page->SetBestResult(S(""));
    EXPECT_EQ(SpriteName(page->medalSprite), t::kMedalBronzeSprite);
    // The medals earned in the loop left the tint on the sprite, so black here comes from the call
    // just above.
    EXPECT_EQ(SpriteColour(page->medalSprite).r, 0.0f);
    EXPECT_EQ(SpriteColour(page->medalSprite).g, 0.0f);
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(page->bestCaptionLabel)->GetText()), "");
    // A result too slow for bronze: black bronze, the caption stays.
    Ref<uikit::UILabel>(page->bestCaptionLabel)->SetText(S("Best time"));
    page->SetBestResult(S("02:00:000"));
    // The sprite was already black from the step before, so this shows that a result slower than
    // 01:20:000 does not bring the tint back.
    EXPECT_EQ(SpriteColour(page->medalSprite).b, 0.0f);
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(page->bestCaptionLabel)->GetText()), "Best time");
}

TEST_F(CareerEventPageTest, TheButtonsNumberIsReadBackAndHandedToItsClick)
{
    Ref<ClickProbe> probe(vantor::New<ClickProbe>());
    button->SetNumber(S("7"));
    EXPECT_EQ(button->number, 7);
    EXPECT_EQ(Utf8(button->GetNumberText()), "7");
    // The click is sent by name through the game object and not as a direct call, which also
    // covers that the button's OnClick can be reached by message.
    Ref<ke::GameObject>(button->GetGameObject())
        ->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(probe->calls, 0); // no callback yet
    // The count 1 stands for the number argument alone; the object and the trailing method pointer
    // are not counted.
    button->onClick = game::RowIndexCallback::New(
        probe.Get(), vantor::FindMethod(vantor::ClassOf<ClickProbe>(), "OnNumber", 1));
    Ref<ke::GameObject>(button->GetGameObject())
        ->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->lastNumber, 7);
    // Text that is not wholly a number is refused, and so is 99999999999, which exceeds the
    // int32_t maximum of 2147483647; the 7 set earlier stays.
    for (const char* bad : {"", "x", "7a", "99999999999"})
    {
        // A new capture per turn, so only the lines logged by this one SetNumber are counted.
        ScopedLogCapture log;
        button->SetNumber(S(bad));
        EXPECT_EQ(button->number, 7) << bad;
        int lines = 0;
        for (const std::string& text : log.Texts())
            lines += text.find("EventButton") != std::string::npos ? 1 : 0;
        // Exactly one line naming the button is expected: a refusal is neither silent nor reported
        // twice.
        EXPECT_EQ(lines, 1) << bad;
    }
}

TEST_F(CareerEventPageTest, APageClickHandsOverThePageAndItsTextsReadBack)
{
    Ref<ClickProbe> probe(vantor::New<ClickProbe>());
    page->OnClick(); // no callback: nothing runs
    page->onClick = game::EventPageCallback::New(
        probe.Get(), vantor::FindMethod(vantor::ClassOf<ClickProbe>(), "OnPage", 1));
    Ref<ke::GameObject>(page->GetGameObject())
        ->SendMessage(S("OnClick"), ke::SendMessageOptions::RequireReceiver);
    // One call, not two: the click made before the callback was set is not kept and delivered
    // later.
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->lastPage.Get(), page);
    // Only the title and gold labels are made, which leaves the silver label unset for the checks
    // below.
    page->titleLabel = MakeLabel("Title");
    page->goldLabel = MakeLabel("Gold");
    page->SetTitleText(S("HARBOUR SPRINT"));
    page->SetGoldText(S("01:00:000"));
    page->SetSilverText(S("01:10:000")); // no label: nothing shown, nothing read
    EXPECT_EQ(Utf8(page->GetTitleText()), "HARBOUR SPRINT");
    EXPECT_EQ(Utf8(page->GetGoldText()), "01:00:000");
    // With no label the getter gives a null string, which is different from an empty text.
    EXPECT_EQ(page->GetSilverText(), nullptr);
    EXPECT_EQ(page->GetCarPicture(), nullptr);
    page->carPicture = AddBehaviour<uikit::UITexture>(MakeObject("Picture"));
    // Null has two causes: above there was no picture component, here there is one but no picture
    // has been set on it.
    EXPECT_EQ(page->GetCarPicture(), nullptr);
}
} // namespace
} // namespace careereventpagetest
