/*
 * Checks screen points against rectangles, picks the better of two race result texts, maps values
 * onto a range, builds special rewards and reduces a screen size to a small ratio. The margin test
 * runs through Contains to ContainsOn, and MakeHitTest wraps the same test in a delegate whose
 * target is the area. Both comparison methods end in Pick and the four ratio methods in
 * FindAspect, so their rules sit in one place each. The reward texts are static and are loaded
 * once by EnsureGameUtilTexts, before the first reward reads them.
 */
#include "Game/Menus/Widgets/ScreenArea.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

ScreenHitTest* ScreenHitTest::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<ScreenHitTest>(target, method);
}

bool ScreenHitTest::Invoke(ke::Vector3 point)
{
    return vantor::DelegateInvoke<bool, ke::Vector3>(this, point);
}

ScreenArea* ScreenArea::New(float left, float top, float right, float bottom)
{
    Ref<ScreenArea> area = vantor::New<ScreenArea>();
    area->left = left;
    area->top = top;
    area->right = right;
    area->bottom = bottom;
    return area.Get();
}

// Y grows upwards, so the top margin is taken off the full height while the bottom one counts from
// 0. Margins of left 0.25, top 0.5, right 0.25 and bottom 0.125 on an 800 by 400 screen accept x
// between 200 and 600 and y between 50 and 200, the edges themselves excluded.
bool ScreenArea::ContainsOn(float x, float y, int32_t width, int32_t height) const
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The tests are written as negated comparisons so that a NaN coordinate or margin fails them
    // and counts as outside.
    if (!(x > w * left))
        return false;
    if (!(y < h * (1.0f - top)))
        return false;
    if (!(x < w * (1.0f - right)))
        return false;
    return y > h * bottom;
}

bool ScreenArea::Contains(float x, float y) const
{
    // The size is read on each call, so an area follows a change of resolution without being
    // rebuilt.
    return ContainsOn(x, y, ke::Screen::get_width(), ke::Screen::get_height());
}

namespace
{
// The hit test's method: Contains with the point's x and y.
bool ScreenArea_HitTest(ScreenArea* self, ke::Vector3 point, const Method*)
{
    return Ref<ScreenArea>(self)->Contains(point.x, point.y);
}
} // namespace

// Each call makes a new delegate and leaves the hitTest field alone; the caller stores the result
// where it is wanted.
ScreenHitTest* ScreenArea::MakeHitTest()
{
    return ScreenHitTest::New(this, vantor::MethodOf<&ScreenArea_HitTest>());
}

bool ScreenArea::InLowerHalf(float, float y)
{
    // The division drops the remainder before the comparison: at a height of 1081 the limit is
    // 540, and y = 540 is already outside. There is no lower bound, so a negative y passes.
    return y < static_cast<float>(ke::Screen::get_height() / 2);
}

bool ScreenArea::InLowerThird(float, float y)
{
    return y < static_cast<float>(ke::Screen::get_height() / 3);
}

bool ScreenArea::InLowerLeftQuarter(float x, float y)
{
    return x < static_cast<float>(ke::Screen::get_width() / 2) &&
           y < static_cast<float>(ke::Screen::get_height() / 2);
}

ResultChoice* ResultChoice::New(ManagedString* text, bool improved)
{
    Ref<ResultChoice> choice = vantor::New<ResultChoice>();
    choice->text = text;
    choice->improved = improved;
    return choice.Get();
}

namespace
{
// The result text with the format's separators removed, read as an invariant float.
bool ReadResult(ManagedString* text, ManagedString*& stripped, float& value)
{
    Ref<vantor::Regex> pattern = vantor::Regex::New(vantor::StringNew(texts::kResultStripPattern));
    // The stripped text is handed out even when the parse then fails, so only the return value
    // tells whether the number may be used.
    stripped = pattern->Replace(text, vantor::StringEmpty());
    return vantor::TryParseSingle(stripped, value);
}

// The order of the checks decides the odd cases: an empty best first, then an unreadable new text,
// then an unreadable best, and only then the numbers.
ResultChoice* Pick(ManagedString* newText, ManagedString* bestText, bool lowerWins)
{
    Ref<ManagedString> newRef(newText);
    Ref<ManagedString> bestRef(bestText);
    // With nothing stored there is nothing to beat, so the new text is taken as it is, unread and
    // possibly null, and is not marked as improved.
    if (vantor::StringLength(bestText) == 0)
        return ResultChoice::New(newText, false);
    ManagedString* n = nullptr;
    ManagedString* b = nullptr;
    float nv = 0.0f;
    float bv = 0.0f;
    // A missing new text counts as one that does not read: it never wins.
    const bool newReads = newText != nullptr && ReadResult(newText, n, nv);
    const bool bestReads = ReadResult(bestText, b, bv);
    // Tested before the best's own reading, so when neither text reads as a number the stored best
    // stays.
    if (!newReads)
        return ResultChoice::New(bestText, false);
    if (!bestReads)
        return ResultChoice::New(newText, true);
    // Strict comparisons keep the best on a tie, and also when either side is NaN. A new 61.2
    // against a best of 63.5 wins when lower wins and loses otherwise.
    const bool wins = lowerWins ? nv < bv : nv > bv;
    return wins ? ResultChoice::New(newText, true) : ResultChoice::New(bestText, false);
}
} // namespace

ResultChoice* ResultCompare::PickLower(ManagedString* newText, ManagedString* bestText)
{
    return Pick(newText, bestText, true);
}

ResultChoice* ResultCompare::PickHigher(ManagedString* newText, ManagedString* bestText)
{
    return Pick(newText, bestText, false);
}

float ValueMapper::MapToRange(float value, float max, float outMin, float outMax)
{
    // Only the top is clamped. With max 10 and outputs 20 to 40, a value of 5 gives 30, 15 is cut
    // to 10 and gives 40, and -5 gives 10. A NaN value fails the comparison and is treated as max.
    // Since max is also the divisor, it must not be zero.
    const float clamped = value < max ? value : max;
    return clamped * (outMax - outMin) / max + outMin;
}

Ref<ManagedString> GameUtil::specialData0;
Ref<ManagedString> GameUtil::specialData1;
Ref<ManagedString> GameUtil::specialData2;

namespace
{
// Called from both the static constructor and CreateSpecialReward, so the texts are there
// whichever runs first; later calls return at once.
void EnsureGameUtilTexts()
{
    // The first field answers for all three, so they must be filled together; setting specialData0
    // alone elsewhere would leave the other two null.
    if (GameUtil::specialData0.Get() != nullptr)
        return;
    GameUtil::specialData0 = vantor::StringNew(texts::kSpecialRewardData[0]);
    GameUtil::specialData1 = vantor::StringNew(texts::kSpecialRewardData[1]);
    GameUtil::specialData2 = vantor::StringNew(texts::kSpecialRewardData[2]);
}
} // namespace

Reward* GameUtil::CreateSpecialReward(int32_t index)
{
    EnsureGameUtilTexts();
    Ref<Reward> reward = Reward::New();
    reward->kindLabel = vantor::StringNew(texts::kSpecialRewardLabel);
    reward->kind = Reward::kPicture;
    // An index outside 0 to 2 is not refused: the reward still comes back with its label and kind,
    // but its item name and picture name are not set here.
    if (index >= 0 && index <= 2)
    {
        reward->itemName = vantor::StringNew(texts::kSpecialRewardItems[index]);
        const Ref<ManagedString>* data[3] = {&specialData0, &specialData1, &specialData2};
        // Item names follow the index directly while the data texts run backwards: index 0 takes
        // specialData2, index 1 specialData1 and index 2 specialData0. Reordering either table has
        // to respect this.
        reward->pictureName = data[2 - index]->Get();
    }
    return reward.Get();
}

namespace
{
// Exclusive bound: 9999 is the last denominator tried.
constexpr int32_t kAspectSearchLimit = 10000;

// Half to even at two decimals, as the class library rounds a double to a number of digits.
double RoundTwoDecimals(double v)
{
    // A tie goes to the even digit under the default rounding mode: 2.125 becomes 212.5, then 212,
    // then 2.12.
    return std::nearbyint(v * 100.0) / 100.0;
}

void LogBadAspect(float width, float height)
{
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8(texts::kAspectBadInput)
        ->AppendSingle(width)
        ->AppendUtf8(texts::kAspectLogTimes)
        ->AppendSingle(height);
    ke::Debug::LogError(line->ToManagedString());
}

// Tries denominators upwards from 1, so the first hit is the smallest. For 1920 by 1080 the ratio
// is about 1.778; multiplied by 1 to 8 it gives values such as 3.56 and 14.22, and by 9 it gives
// 16.00, so the answer is (16, 9).
ke::Vector2 FindAspect(bool log, float width, float height)
{
    const float r = width / height;
    // The finite check also catches NaN or infinite input and a quotient that overflows. A zero
    // width passes it and gives the same (0, 1) through the search, without an error line. The
    // error is logged whatever the log flag says.
    if (height == 0.0f || !std::isfinite(r))
    {
        LogBadAspect(width, height);
        return ke::Vector2{0.0f, 1.0f};
    }
    int32_t m = 1;
    float scaled = r;
    for (; m < kAspectSearchLimit; ++m)
    {
        // Multiplied afresh from r rather than summed step by step, so rounding errors do not pile
        // up over thousands of rounds.
        scaled = r * static_cast<float>(m);
        const double v = static_cast<double>(scaled);
        // Two decimals of agreement are enough, so a near miss counts as whole: 1001 by 1000 stops
        // at m = 1 and yields (1, 1).
        if (RoundTwoDecimals(v) == std::nearbyint(v))
            break;
    }
    // Only a search without a hit leaves m at the limit. Both values are reset because scaled
    // still holds the ratio times 9999.
    if (m == kAspectSearchLimit)
    {
        m = 1;
        scaled = r;
    }
    // The line shows scaled before its final rounding, so it can differ from the returned value:
    // 1.001 in the log for a returned 1.
    if (log)
    {
        Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
        line->AppendUtf8(texts::kAspectLogLead)
            ->AppendSingle(scaled)
            ->AppendUtf8(texts::kAspectLogBy)
            ->AppendInt32(m)
            ->AppendUtf8(texts::kAspectLogScreen)
            ->AppendSingle(width)
            ->AppendUtf8(texts::kAspectLogTimes)
            ->AppendSingle(height);
        ke::Debug::Log(line->ToManagedString());
    }
    return ke::Vector2{static_cast<float>(RoundTwoDecimals(static_cast<double>(scaled))),
                       static_cast<float>(m)};
}
} // namespace

ke::Vector2 GameUtil::AspectRatio(int32_t width, int32_t height)
{
    return FindAspect(false, static_cast<float>(width), static_cast<float>(height));
}

ke::Vector2 GameUtil::AspectRatioOf(float width, float height)
{
    return FindAspect(false, width, height);
}

ke::Vector2 GameUtil::AspectRatioLogged(int32_t width, int32_t height, bool log)
{
    return FindAspect(log, static_cast<float>(width), static_cast<float>(height));
}

// The flag comes first here but last in AspectRatioLogged. Since bool and numbers convert into
// each other, arguments in the wrong order would still compile.
ke::Vector2 GameUtil::AspectRatioOfLogged(bool log, float width, float height)
{
    return FindAspect(log, width, height);
}

namespace
{
// Adapters for the class tables below: instance ones take the object first, static ones an unused
// pointer, and each ends with a Method pointer it ignores.
void ScreenHitTest_ctor(ScreenHitTest* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<ScreenHitTest>(self).ptr, target, static_cast<const Method*>(method));
}
bool ScreenHitTest_Invoke(ScreenHitTest* self, ke::Vector3 point, const Method*)
{
    return Ref<ScreenHitTest>(self)->Invoke(point);
}
// Fills an object that already exists, whereas New allocates one and sets the fields itself; a new
// margin field has to be added in both places.
void ScreenArea_ctor(ScreenArea* self, float left, float top, float right, float bottom, const Method*)
{
    Ref<ScreenArea> area(self);
    area->left = left;
    area->top = top;
    area->right = right;
    area->bottom = bottom;
}
bool ScreenArea_Contains(ScreenArea* self, float x, float y, const Method*)
{
    return Ref<ScreenArea>(self)->Contains(x, y);
}
bool ScreenArea_InLowerHalf(void*, float x, float y, const Method*)
{
    return ScreenArea::InLowerHalf(x, y);
}
bool ScreenArea_InLowerThird(void*, float x, float y, const Method*)
{
    return ScreenArea::InLowerThird(x, y);
}
bool ScreenArea_InLowerLeftQuarter(void*, float x, float y, const Method*)
{
    return ScreenArea::InLowerLeftQuarter(x, y);
}
void ResultChoice_ctor(ResultChoice*, const Method*) {}
ResultChoice* ResultCompare_PickLower(void*, ManagedString* n, ManagedString* b, const Method*)
{
    return ResultCompare::PickLower(n, b);
}
ResultChoice* ResultCompare_PickHigher(void*, ManagedString* n, ManagedString* b, const Method*)
{
    return ResultCompare::PickHigher(n, b);
}
float ValueMapper_MapToRange(void*, float value, float max, float outMin, float outMax, const Method*)
{
    return ValueMapper::MapToRange(value, max, outMin, outMax);
}
Reward* GameUtil_CreateSpecialReward(void*, int32_t index, const Method*)
{
    return GameUtil::CreateSpecialReward(index);
}
ke::Vector2 GameUtil_AspectRatio(void*, int32_t w, int32_t h, const Method*)
{
    return GameUtil::AspectRatio(w, h);
}
ke::Vector2 GameUtil_AspectRatioOf(void*, float w, float h, const Method*)
{
    return GameUtil::AspectRatioOf(w, h);
}
ke::Vector2 GameUtil_AspectRatioLogged(void*, int32_t w, int32_t h, bool log, const Method*)
{
    return GameUtil::AspectRatioLogged(w, h, log);
}
ke::Vector2 GameUtil_AspectRatioOfLogged(void*, bool log, float w, float h, const Method*)
{
    return GameUtil::AspectRatioOfLogged(log, w, h);
}
void GameUtil_cctor(void*, const Method*)
{
    EnsureGameUtilTexts();
}
} // namespace

// The tables tie each registered name to its adapter. ContainsOn and MakeHitTest have no entry of
// their own; HitTest is the adapter that MakeHitTest binds.
VANTOR_CLASS_BEGIN(ScreenHitTest, "", "ScreenHitTest", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &ScreenHitTest_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &ScreenHitTest_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ScreenArea, "", "ScreenArea", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(left, vantor::kFieldPublic)
VANTOR_FIELD(top, vantor::kFieldPublic)
VANTOR_FIELD(right, vantor::kFieldPublic)
VANTOR_FIELD(bottom, vantor::kFieldPublic)
VANTOR_FIELD(hitTest, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ScreenArea_ctor)
VANTOR_METHOD("Contains", &ScreenArea_Contains)
VANTOR_METHOD("HitTest", &ScreenArea_HitTest)
VANTOR_STATIC_METHOD("InLowerHalf", &ScreenArea_InLowerHalf)
VANTOR_STATIC_METHOD("InLowerThird", &ScreenArea_InLowerThird)
VANTOR_STATIC_METHOD("InLowerLeftQuarter", &ScreenArea_InLowerLeftQuarter)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ResultChoice, "", "ResultChoice", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(improved, vantor::kFieldPublic)
VANTOR_FIELD(text, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ResultChoice_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ResultCompare, "", "ResultCompare", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("PickLower", &ResultCompare_PickLower)
VANTOR_STATIC_METHOD("PickHigher", &ResultCompare_PickHigher)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ValueMapper, "", "ValueMapper", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("MapToRange", &ValueMapper_MapToRange)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GameUtil, "", "GameUtil", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(specialData0, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(specialData1, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(specialData2, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &GameUtil_cctor)
VANTOR_STATIC_METHOD("CreateSpecialReward", &GameUtil_CreateSpecialReward)
VANTOR_STATIC_METHOD("AspectRatio", &GameUtil_AspectRatio)
VANTOR_STATIC_METHOD("AspectRatioOf", &GameUtil_AspectRatioOf)
VANTOR_STATIC_METHOD("AspectRatioLogged", &GameUtil_AspectRatioLogged)
VANTOR_STATIC_METHOD("AspectRatioOfLogged", &GameUtil_AspectRatioOfLogged)
VANTOR_CLASS_END()
} // namespace game
