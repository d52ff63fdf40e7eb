// The tyre model: peak force, the four curves and their keys, wear, and the tyre size texts of the car
// specifications with the parser's errors.

#include <cmath>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/TyreModel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"

namespace tyremodeltest
{
namespace
{
namespace ke = kavraengine;
using game::TyreModel;
using game::TyreSize;

// Copies the four bytes out with memcpy, so two floats can be compared as integers. Such a
// comparison tells 0.0f from -0.0f and matches a NaN with an identical NaN, neither of which a
// float == does.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Turns the outcome of a call into text a test can compare: the class name of the managed
// exception, or a fixed phrase when the body returns normally. Exceptions of other C++ types are
// not caught and pass through to the caller.
std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        // The name comes from the thrown object's own class, so a test matches the exact managed
        // type and not a base of it.
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}

class TyreModelTest : public gametest::GameTest
{
protected:
    // Gives each tyre its own wheel object. Setting the size text here also builds the curves,
    // which a tyre fresh from AddScript does not have yet.
    TyreModel* MakeTyre(const char* sizeText = "205/55R16")
    {
        ::GameObject& wheel = MakeObject("Wheel");
        TyreModel* tyre = AddScript<TyreModel>(wheel);
        tyre->SetSizeText(vantor::StringNew(sizeText));
        return tyre;
    }
    // The native curve behind a managed one, for a direct Hermite evaluation beside it.
    static const ::AnimationCurve& Native(const vantor::Ref<ke::AnimationCurve>& curve)
    {
        // The reference is borrowed from the managed wrapper. Every setter of the tyre replaces
        // its curves, so fetch it again after a setter call.
        return *static_cast<const ::AnimationCurve*>(curve->m_Ptr);
    }
};

TEST_F(TyreModelTest, DefaultsAndThePeakForceOfEveryType)
{
    TyreModel* tyre = MakeTyre();
    EXPECT_EQ(tyre->GetBaseLoad(), 300.0f);
    EXPECT_EQ(tyre->GetGripPenalty(), 30.0f);
    EXPECT_EQ(tyre->GetWear(), 1.0f);
    EXPECT_EQ(tyre->alignPeakValue, -50.0f);
    EXPECT_EQ(tyre->GetPeakForce(), 5000.0f); // 6 x 300 + 20 x 205 - 30 x 30
    // Load coefficient by type index; types 0 and 4 share the value 6.
    const float coefficients[] = {6, 8, 10, 12, 6};
    for (int type = 0; type <= 4; ++type)
    {
        tyre->SetTypeIndex(type);
        // 4100 is 20 x 205 and 900 is 30 x 30, so type 3 gives 12 x 300 + 4100 - 900 = 6800.
        EXPECT_EQ(tyre->GetPeakForce(), coefficients[type] * 300.0f + 4100.0f - 900.0f) << type;
    }
    // Index -1 raises nothing and also yields coefficient 6.
    tyre->SetTypeIndex(-1);
    EXPECT_EQ(tyre->GetPeakForce(), 5000.0f);
    // An empty size text: width 0.
    TyreModel* bare = MakeTyre("");
    // The width term drops out, leaving 1800 - 900 = 900.
    EXPECT_EQ(bare->GetPeakForce(), 6.0f * 300.0f - 900.0f);
}

// Keys of the four curves for penalties 10, 30, 40 and camber 0 and 12, and the curves between the keys
// against the native curve's own Hermite with the smoothed tangents.
TEST_F(TyreModelTest, CurveKeysAndValues)
{
    TyreModel* tyre = MakeTyre();
    for (float penalty : {10.0f, 30.0f, 40.0f})
        for (float camber : {0.0f, 12.0f})
        {
            tyre->SetGripPenalty(penalty);
            tyre->SetGripScale(camber);
            // Read back after both setters because the penalty changes it: 5600 at penalty 10,
            // 5000 at 30 and 4700 at 40.
            const float p = tyre->GetPeakForce();
            // Camber takes up to half of the peak: 5000 becomes 2500 at camber 12. The results are
            // compared with EXPECT_EQ, so even a regrouping of these float operations can break
            // the match.
            const float pc = p - p * camber / 12.0f * 0.5f;
            // Maps penalties 10 to 40 linearly onto peak angles 10 to 26; penalty 30 gives 20 / 30
            // x 16 + 10, about 20.67.
            const float a = (penalty - 10.0f) / 30.0f * 16.0f + 10.0f;
            // Runs from half the peak force at camber 0 to the whole of it at 12: 2500 + 5000 x 12
            // / 24 = 5000.
            const float tail = 0.5f * p + p * camber / 24.0f;
            EXPECT_EQ(tyre->GetLateralPeakAngle(), a);
            EXPECT_EQ(tyre->GetDrivePeak(), pc);
            EXPECT_EQ(tyre->GetLateralEnd(), tail);
            EXPECT_EQ(tyre->GetLockedEnd(), 0.85f * pc);
            EXPECT_EQ(tyre->GetCamberShare(), camber / 12.0f);
            struct Expected
            {
                const vantor::Ref<ke::AnimationCurve>& curve;
                float times[5];
                float values[5];
            };
            // The rows are odd about time 0. The aligning row uses neither penalty nor camber, has
            // the opposite sign at its peaks, and changes sign again between 10 and 90.
            const Expected curves[] = {
                {tyre->driveCurve, {-15, -0.1f, 0, 0.1f, 15}, {-0.5f * pc, -pc, 0, pc, 0.5f * pc}},
                {tyre->lateralCurve, {-90, -a, 0, a, 90}, {-tail, -pc, 0, pc, tail}},
                {tyre->aligningCurve, {-90, -10, 0, 10, 90}, {-5, 50, 0, -50, 5}},
                {tyre->lockedCurve, {-15, -0.1f, 0, 0.1f, 15}, {-0.85f * pc, -pc, 0, pc, 0.85f * pc}},
            };
            for (const Expected& e : curves)
            {
                const ::AnimationCurve& native = Native(e.curve);
                // ASSERT stops the test here, since the loop below reads keys 0 to 4 and must not
                // index a shorter curve.
                ASSERT_EQ(native.GetKeyCount(), 5);
                for (int i = 0; i < 5; ++i)
                {
                    EXPECT_EQ(native.GetKey(i).time, e.times[i]);
                    EXPECT_EQ(native.GetKey(i).value, e.values[i]);
                    if (i != 2)
                    {
                        // Flat tangents at the peak keys keep the Hermite segments from
                        // overshooting the peak value.
                        EXPECT_EQ(native.GetKey(i).inSlope, 0.0f);
                    }
                }
                // Key 2 smoothed with weight 0: the mean of its neighbours' slopes.
                const float left = (e.values[2] - e.values[1]) / (e.times[2] - e.times[1]);
                const float right = (e.values[3] - e.values[2]) / (e.times[3] - e.times[2]);
                // With a drive peak of 5000 both sides have the slope 5000 / 0.1 = 50000, and so
                // does their mean. The comparison allows a few units of rounding.
                EXPECT_FLOAT_EQ(native.GetKey(2).outSlope, 0.5f * left + 0.5f * right);
            }
            ::AnimationCurve drive = Native(tyre->driveCurve);
            ::AnimationCurve lateral = Native(tyre->lateralCurve);
            // Through the managed wrapper exactly as the native curve evaluates, and within rounding of the
            // segment's plain Hermite form (the cached cubic sums in another order; near 0 the
            // difference is one rounding of the peak's size).
            for (float t : {-20.0f, -15.0f, -3.0f, -0.1f, -0.05f, 0.0f, 0.02f, 0.1f, 7.5f, 15.0f, 40.0f})
            {
                // The clamp to the key range stands for what the curve does beyond its ends: 40
                // reads the end key at 15. For the lateral curve, 40 x 4 = 160 likewise reads the
                // key at 90.
                const float hermiteDrive = drive.EvaluateUncached(std::fmax(-15, std::fmin(15, t)));
                const float hermiteLateral =
                    lateral.EvaluateUncached(std::fmax(-90, std::fmin(90, t * 4.0f)));
                EXPECT_EQ(Bits(tyre->EvaluateDrive(t)), Bits(drive.Evaluate(t))) << t;
                EXPECT_EQ(Bits(tyre->EvaluateLateral(t * 4.0f)), Bits(lateral.Evaluate(t * 4.0f)))
                    << t * 4.0f;
                EXPECT_NEAR(tyre->EvaluateDrive(t), hermiteDrive, 1e-5f * p);
                EXPECT_NEAR(tyre->EvaluateLateral(t * 4.0f), hermiteLateral, 1e-5f * p);
            }
        }
    // Camber 12 halves the drive peak and lifts the lateral tails to P.
    tyre->SetGripPenalty(30.0f);
    // The sign of the camber has no effect on the size: -12 gives the same 5000 - 2500 as 12
    // would.
    tyre->SetGripScale(-12.0f);
    EXPECT_EQ(tyre->EvaluateDrive(0.1f), 2500.0f);
    EXPECT_EQ(tyre->EvaluateLateral(90.0f), 5000.0f);
}

// Every setter rebuilds all four curves.
TEST_F(TyreModelTest, EverySetterRebuildsTheFourCurves)
{
    TyreModel* tyre = MakeTyre();
    auto curves = [&]
    {
        // Compares object addresses and not keys, so a rebuild counts even where a curve, such as
        // the aligning one, gets the same keys again.
        return std::array<void*, 4>{tyre->driveCurve.Get(), tyre->lateralCurve.Get(),
                                    tyre->aligningCurve.Get(), tyre->lockedCurve.Get()};
    };
    const std::function<void()> setters[] = {
        [&] { tyre->SetTypeIndex(2); },     [&] { tyre->SetSizeText(vantor::StringNew("225/45R17")); },
        [&] { tyre->SetBaseLoad(400.0f); }, [&] { tyre->SetGripPenalty(20.0f); },
        [&] { tyre->SetGripScale(3.0f); },  [&] { tyre->RebuildCurves(); },
    };
    for (const auto& set : setters)
    {
        // Taken anew for each setter, so that no setter passes on the strength of an earlier
        // rebuild.
        const std::array<void*, 4> before = curves();
        set();
        const std::array<void*, 4> after = curves();
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NE(before[i], after[i]) << i;
    }
    // The size text is stored but the parsed size stays until replaced.
    EXPECT_EQ(tyre->GetSize()->width, 205.0f);
    game::TyreSize* other = TyreSize::Parse(vantor::StringNew("225/45R17"));
    tyre->SetTyreSize(other);
    // Pointer comparison: the tyre keeps the very object it was given.
    EXPECT_EQ(tyre->GetSize(), other);
    // A tyre whose curves were never built raises when read.
    TyreModel* unbuilt = AddScript<TyreModel>(MakeObject("Unbuilt"));
    EXPECT_EQ(RaisedBy([&] { unbuilt->EvaluateDrive(0.0f); }), "NullReferenceException");
}

TEST_F(TyreModelTest, WearDecreasesAndNeverReadsBelowZero)
{
    TyreModel* tyre = MakeTyre();
    tyre->ApplyWear(2.0f, 3.0f);
    // One step of 2 x 3 x -7e-7 lowers the wear by 4.2e-6.
    EXPECT_EQ(tyre->wear, 1.0f + 2.0f * 3.0f * -7e-7f);
    tyre->SetTypeIndex(3);
    // Starting from 0, the next step takes the field below zero. The field itself is not clamped;
    // only the getter stops at 0.
    tyre->SetWear(0.0f);
    tyre->ApplyWear(1e6f, 1.0f);
    EXPECT_LT(tyre->wear, 0.0f);
    EXPECT_EQ(tyre->GetWear(), 0.0f);
    // Type 4 does not wear: the same huge step leaves 0.5 untouched.
    tyre->SetTypeIndex(4);
    tyre->SetWear(0.5f);
    tyre->ApplyWear(1e6f, 1.0f);
    EXPECT_EQ(tyre->wear, 0.5f);
    // The velocity has length 5, so its direction is (0.6, 0, 0.8), and the force is that times
    // -10.
    const ke::Vector3 opposing = TyreModel::OpposingForce({3, 0, 4}, 10.0f);
    EXPECT_FLOAT_EQ(opposing.x, -6.0f);
    EXPECT_FLOAT_EQ(opposing.z, -8.0f);
    // A nearly zero velocity counts as having no direction. Normalising it regardless would give
    // -10 here.
    const ke::Vector3 none = TyreModel::OpposingForce({1e-6f, 0, 0}, 10.0f);
    EXPECT_EQ(none.x, 0.0f);
}

// The tyre texts of the car specifications, to one decimal.
TEST_F(TyreModelTest, TyreSizeTexts)
{
    struct Case
    {
        const char* text;
        float width, sidewall, radius, diameter, circumference, rim;
    };
    // For 205/55R16 the sidewall is 205 x 0.55 = 112.75 and half the rim is 16 x 25.4 / 2 = 203.2.
    // That makes the radius 315.95, the diameter 631.9 and the circumference pi x 631.9 = 1985.2.
    // Spaces around the R and a Z before it are accepted.
    const Case cases[] = {
        {"205/55R16", 205, 112.75f, 315.95f, 631.9f, 1985.2f, 16},
        {"225/40ZR18", 225, 90, 318.6f, 637.2f, 2001.8f, 18},
        {"245/40 R 18", 245, 98, 326.6f, 653.2f, 2052.1f, 18},
        {"185/65R15", 185, 120.25f, 310.75f, 621.5f, 1952.5f, 15},
        {"295/30ZR19", 295, 88.5f, 329.8f, 659.6f, 2072.2f, 19},
    };
    for (const Case& c : cases)
    {
        const TyreSize* size = TyreSize::Parse(vantor::StringNew(c.text));
        EXPECT_EQ(size->width, c.width) << c.text;
        EXPECT_NEAR(size->sidewall, c.sidewall, 0.05f) << c.text;
        EXPECT_NEAR(size->radius, c.radius, 0.05f) << c.text;
        EXPECT_NEAR(size->diameter, c.diameter, 0.05f) << c.text;
        EXPECT_NEAR(size->circumference, c.circumference, 0.05f) << c.text;
        EXPECT_EQ(size->rim, c.rim) << c.text;
        EXPECT_EQ(size->spare, 0.0f);
    }
    // The cast gives both list elements one type, which the braced list needs. Null and empty
    // texts yield a zero size instead of raising.
    for (vantor::ManagedString* empty : {static_cast<vantor::ManagedString*>(nullptr), vantor::StringEmpty()})
    {
        const TyreSize* size = TyreSize::Parse(empty);
        EXPECT_EQ(size->width, 0.0f);
        EXPECT_EQ(size->circumference, 0.0f);
    }
}

TEST_F(TyreModelTest, BadTyreTextsRaiseTheParsersExceptions)
{
    struct Case
    {
        // A std::string carries its length, which the case with an embedded zero character needs.
        std::string text;
        const char* raised;
    };
    // A missing part, for want of a slash or an R, raises IndexOutOfRangeException; a part that is
    // present but empty or not a number raises FormatException. The 10000 digits have no slash, so
    // they fail as a missing part.
    const Case cases[] = {
        {"205", "IndexOutOfRangeException"},
        {"205/55", "IndexOutOfRangeException"},
        {"205/x5R16", "FormatException"},
        {"205/55R", "FormatException"},
        {"a/b R c", "FormatException"},
        {std::string(10000, '2'), "IndexOutOfRangeException"},
        {"205/" + std::string(10000, 'R'), "FormatException"},
        {std::string("205/55R16\0", 10), "FormatException"},
        {"205,5/55R16", "FormatException"},
    };
    for (const Case& c : cases)
    {
        // The explicit length keeps the trailing zero character. Cut at that character, the text
        // would be a valid size.
        vantor::ManagedString* text = vantor::StringNewWithLength(c.text.data(), c.text.size());
        EXPECT_EQ(RaisedBy([&] { TyreSize::Parse(text); }), c.raised) << c.text.substr(0, 20);
    }
}

TEST_F(TyreModelTest, SuspensionSettingStartsAtZero)
{
    vantor::Ref<game::SuspensionSetting> setting = vantor::New<game::SuspensionSetting>();
    // The parameterless constructor is looked up by name and run on the object explicitly, before
    // the fields are read.
    vantor::CallMethod<void>(vantor::FindMethod(vantor::ClassOf<game::SuspensionSetting>(), ".ctor", 0),
                             setting.Get());
    EXPECT_EQ(setting->rideHeight, 0.0f);
    EXPECT_EQ(setting->spring, 0.0f);
    EXPECT_EQ(setting->damper, 0.0f);
}
} // namespace
} // namespace tyremodeltest
