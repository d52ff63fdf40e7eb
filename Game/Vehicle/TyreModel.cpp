/*
 * Turns a few tyre parameters into four five-key force curves and reads forces back from them by
 * slip or slip angle. The setters defined here store their value and run RebuildCurves, which
 * takes the peak from CamberPeak; that rests on GetPeakForce, which needs the tyre width from
 * GetSize. GetSize parses the size text once and keeps the result, so the text has to be in place
 * before anything first asks for a force. Wear is counted apart from this chain and changes no
 * curve.
 */
#include "Game/Vehicle/TyreModel.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Ref;

TyreSize* TyreSize::New()
{
    return vantor::New<TyreSize>();
}

TyreSize* TyreSize::Parse(vantor::ManagedString* text)
{
    Ref<TyreSize> size = New();
    // An empty text still yields an object, not null, so GetSize caches it like a parsed one and
    // GetPeakForce simply gets no width term.
    if (vantor::StringLength(text) == 0)
        return size.Get();
    Ref<vantor::ManagedString> removed = vantor::StringNew(texts::kTyreSizeRemoved);
    Ref<vantor::ArrayOf<Ref<vantor::ManagedString>>> halves = vantor::StringSplit(text, u'/');
    Ref<vantor::ManagedString> widthText = vantor::StringReplace((*halves)[0].Get(), removed.Get(), nullptr);
    Ref<vantor::ManagedString> rest = vantor::StringReplace((*halves)[1].Get(), removed.Get(), nullptr);
    // The first separator becomes the replacement, every later one goes. The pattern is built once: every
    // car build parses its tyre sizes a dozen times.
    static Ref<vantor::Regex> s_Separator;
    if (!s_Separator)
        s_Separator = vantor::Regex::New(vantor::StringNew(texts::kTyreSizeSeparator));
    Ref<vantor::Regex> separator = s_Separator;
    int32_t index = 0, length = 0;
    if (separator->Match(rest.Get(), 0, index, length))
    {
        Ref<vantor::ManagedString> replacement = vantor::StringNew(texts::kTyreSizeReplacement);
        rest = separator->Replace(rest.Get(), replacement.Get(), 1);
        // The second pass starts behind the inserted text, so the replacement cannot itself be
        // matched and removed. The index is still valid because nothing in front of the match has
        // moved: a match at 2 with a one-character replacement resumes at 3.
        const int32_t after = index + vantor::StringLength(replacement.Get());
        rest = separator->Replace(rest.Get(), nullptr, -1, after);
    }
    Ref<vantor::ArrayOf<Ref<vantor::ManagedString>>> aspectAndRim =
        vantor::StringSplit(rest.Get(), texts::kTyreSizeReplacement[0]);
    // All three numbers are parsed before a field is written. If one throws, GetSize has assigned
    // nothing yet and the next call parses again.
    const float width = vantor::SingleParseInvariant(widthText.Get());
    const float aspect = vantor::SingleParseInvariant((*aspectAndRim)[0].Get());
    const float rim = vantor::SingleParseInvariant((*aspectAndRim)[1].Get());
    size->width = width;
    // The aspect is the sidewall height in percent of the width. For 205/55R16 the sidewall is 205
    // * 55 / 100 = 112.75 mm, and half the rim adds 16 * 0.5 * 25.4 = 203.2 mm, giving a radius of
    // 315.95, a diameter of 631.9 and a circumference of about 1985 mm.
    size->sidewall = width * aspect / 100.0f;
    size->radius = size->sidewall + rim * 0.5f * 25.4f;
    size->diameter = size->radius * 2.0f;
    size->circumference = size->diameter * 3.1415927f;
    size->rim = rim;
    return size.Get();
}

SuspensionSetting* SuspensionSetting::New()
{
    return vantor::New<SuspensionSetting>();
}

// Writes the fields directly instead of through the setters, which would build curves and cache a
// size from the still empty text.
void TyreModel::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    alignPeakAngle = 10.0f;
    alignPeakValue = -50.0f;
    alignTailValue = 5.0f;
    typeIndex = 0;
    sizeText = vantor::StringEmpty();
    baseLoad = 300.0f;
    gripPenalty = 30.0f;
    camber = 0.0f;
    wear = 1.0f;
}

float TyreModel::PeakCoefficient(int32_t type)
{
    static constexpr float kCoefficients[] = {6.0f, 8.0f, 10.0f, 12.0f};
    return type >= 0 && type < 4 ? kCoefficients[type] : kCoefficients[0];
}

// The rates are negative because wear counts down from 1. With type 3, a slip of 1 at 10 m/s takes
// off 1e-5 per step, so about 100000 such steps use the tyre up.
float TyreModel::WearRate(int32_t type)
{
    static constexpr float kRates[] = {-7e-7f, -8e-7f, -9e-7f, -1e-6f};
    return type >= 0 && type < 4 ? kRates[type] : 0.0f;
}

void TyreModel::SetTypeIndex(int32_t value)
{
    typeIndex = value;
    RebuildCurves();
}

// The rebuild parses the text at once if no size is cached, so a malformed text throws out of this
// setter. With a size already cached, the new text counts after SetTyreSize(nullptr) and another
// rebuild.
void TyreModel::SetSizeText(vantor::ManagedString* text)
{
    sizeText = text;
    RebuildCurves();
}

void TyreModel::SetBaseLoad(float value)
{
    baseLoad = value;
    RebuildCurves();
}

void TyreModel::SetGripPenalty(float value)
{
    gripPenalty = value;
    RebuildCurves();
}

void TyreModel::SetGripScale(float value)
{
    camber = value;
    RebuildCurves();
}

TyreSize* TyreModel::GetSize()
{
    if (size.Get() == nullptr)
        size = TyreSize::Parse(sizeText.Get());
    return size.Get();
}

// With type 0, a load of 300, a width of 205 and a penalty of 30 this is 1800 + 4100 - 900 = 5000.
float TyreModel::GetPeakForce()
{
    return PeakCoefficient(typeIndex) * baseLoad + 20.0f * GetSize()->width - 30.0f * gripPenalty;
}

// Camber of either sign costs 1/24 of the peak per degree: 5000 at 6 degrees becomes 5000 - 1250 =
// 3750.
float TyreModel::CamberPeak()
{
    const float p = GetPeakForce();
    const float c = std::fabs(camber);
    return p - p * c / 12.0f * 0.5f;
}

float TyreModel::GetDrivePeak()
{
    return CamberPeak();
}

// RebuildCurves writes the same 0.5 out itself, as it does the 0.85 of GetLockedEnd, so a change
// has to be made in both places.
float TyreModel::GetDriveEnd()
{
    return 0.5f * CamberPeak();
}

// A penalty of 10 gives 10 degrees, 30 about 20.7 and 40 gives 26. The result is used as a curve
// time between 0 and 90, so the keys stay in order for penalties between -8.75 and 160.
float TyreModel::GetLateralPeakAngle() const
{
    return (gripPenalty - 10.0f) / 30.0f * 16.0f + 10.0f;
}

float TyreModel::GetLateralPeak()
{
    return CamberPeak();
}

// Camber raises this tail by as much as it lowers the peak, so the two meet at 6 degrees: a peak
// force of 5000 then gives 3750 for both.
float TyreModel::GetLateralEnd()
{
    const float p = GetPeakForce();
    return 0.5f * p + p * std::fabs(camber) / 24.0f;
}

float TyreModel::GetLockedEnd()
{
    return 0.85f * CamberPeak();
}

float TyreModel::GetCamberShare() const
{
    return std::fabs(camber) / 12.0f;
}

// Times must ascend, and the third key must be the origin, because key 2 is the one whose tangents
// are smoothed.
ke::AnimationCurve* TyreModel::MakeCurve(const float (&times)[5], const float (&values)[5])
{
    Ref<vantor::ArrayOf<ke::Keyframe>> keys = vantor::ArrayOf<ke::Keyframe>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        (*keys)[i] = ke::Keyframe(times[i], values[i]);
    Ref<ke::AnimationCurve> curve = ke::AnimationCurve::New(keys.Get());
    curve->SmoothTangents(2, 0.0f);
    return curve.Get();
}

// Each run creates new curve objects, so a curve pointer fetched earlier keeps the old shape. The
// outer and inner keys are mirrored in sign around the origin.
void TyreModel::RebuildCurves()
{
    const float pc = CamberPeak();
    const float a = GetLateralPeakAngle();
    const float lateralEnd = GetLateralEnd();
    driveCurve = MakeCurve({-15.0f, -0.1f, 0.0f, 0.1f, 15.0f}, {-0.5f * pc, -pc, 0.0f, pc, 0.5f * pc});
    lateralCurve = MakeCurve({-90.0f, -a, 0.0f, a, 90.0f}, {-lateralEnd, -pc, 0.0f, pc, lateralEnd});
    // The align fields have no setter, so a change to them shows after the next rebuild. With the
    // defaults the curve is -50 at 10 degrees and +5 at 90, so it changes sign on the way out.
    aligningCurve = MakeCurve({-90.0f, -alignPeakAngle, 0.0f, alignPeakAngle, 90.0f},
                              {-alignTailValue, -alignPeakValue, 0.0f, alignPeakValue, alignTailValue});
    lockedCurve = MakeCurve({-15.0f, -0.1f, 0.0f, 0.1f, 15.0f}, {-0.85f * pc, -pc, 0.0f, pc, 0.85f * pc});
}

float TyreModel::EvaluateDrive(float slip)
{
    return driveCurve->Evaluate(slip);
}

float TyreModel::EvaluateLateral(float slipAngle)
{
    return lateralCurve->Evaluate(slipAngle);
}

float TyreModel::EvaluateAligning(float slipAngle)
{
    return aligningCurve->Evaluate(slipAngle);
}

float TyreModel::EvaluateLocked(float slip)
{
    return lockedCurve->Evaluate(slip);
}

void TyreModel::ApplyWear(float slip, float lateralSpeed)
{
    if (typeIndex < 0 || typeIndex >= 4)
        return;
    // Clamped before the step is added, so the stored value can end slightly below 0; GetWear
    // clamps again on reading. Both factors are expected as magnitudes, since a negative product
    // would raise the wear value.
    const float floor = 0.0f > wear ? 0.0f : wear;
    wear = floor + slip * lateralSpeed * WearRate(typeIndex);
}

float TyreModel::GetWear() const
{
    return 0.0f > wear ? 0.0f : wear;
}

ke::Vector3 TyreModel::OpposingForce(ke::Vector3 v, float m)
{
    // A vector this short has no dependable direction to normalise. Otherwise (3, 0, 4) with m =
    // 10 gives (-6, 0, -8).
    if (ke::Vector3::Length(v) < 1e-5f)
        return ke::Vector3::Zero();
    return ke::Vector3::MultiplyByScalar(ke::Vector3::Negate(ke::Vector3::NormalizeVector(v)), m);
}

namespace
{
void TyreModel_ctor(TyreModel* self, const vantor::Method*)
{
    Ref<TyreModel>(self)->Construct();
}
void TyreSize_ctor(TyreSize*, const vantor::Method*) {}
void SuspensionSetting_ctor(SuspensionSetting* self, const vantor::Method*)
{
    self->rideHeight = 0.0f;
    self->spring = 0.0f;
    self->damper = 0.0f;
}
} // namespace

// The fields in these tables stand in the order the structs declare them; keep both in step when
// adding one.
VANTOR_CLASS_BEGIN(TyreSize, "", "TyreSize", vantor::Object, vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(width, vantor::kFieldPrivate)
VANTOR_FIELD(sidewall, vantor::kFieldPrivate)
VANTOR_FIELD(radius, vantor::kFieldPrivate)
VANTOR_FIELD(diameter, vantor::kFieldPrivate)
VANTOR_FIELD(circumference, vantor::kFieldPrivate)
VANTOR_FIELD(spare, vantor::kFieldPrivate)
VANTOR_FIELD(rim, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TyreSize_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SuspensionSetting, "", "SuspensionSetting", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(rideHeight, vantor::kFieldPublic)
VANTOR_FIELD(spring, vantor::kFieldPublic)
VANTOR_FIELD(damper, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SuspensionSetting_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TyreModel, "", "TyreModel", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(driveCurve, vantor::kFieldPublic)
VANTOR_FIELD(lateralCurve, vantor::kFieldPublic)
VANTOR_FIELD(aligningCurve, vantor::kFieldPublic)
VANTOR_FIELD(alignPeakAngle, vantor::kFieldPublic)
VANTOR_FIELD(alignPeakValue, vantor::kFieldPublic)
VANTOR_FIELD(alignTailValue, vantor::kFieldPublic)
VANTOR_FIELD(lockedCurve, vantor::kFieldPublic)
VANTOR_FIELD(size, vantor::kFieldPrivate)
VANTOR_FIELD(typeIndex, vantor::kFieldPrivate)
VANTOR_FIELD(sizeText, vantor::kFieldPrivate)
VANTOR_FIELD(baseLoad, vantor::kFieldPrivate)
VANTOR_FIELD(gripPenalty, vantor::kFieldPrivate)
VANTOR_FIELD(camber, vantor::kFieldPrivate)
VANTOR_FIELD(wear, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TyreModel_ctor)
VANTOR_CLASS_END()
} // namespace game
