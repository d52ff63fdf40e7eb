#pragma once

// A wheel's tyre: its parameters and four force curves built from them (drive and locked: force against
// longitudinal slip; lateral: force against slip angle in degrees; aligning: built, read by nothing in the
// car). Every parameter setter rebuilds all four, in the order drive, lateral, aligning, locked. The tyre
// size comes as a text ("205/55R16") parsed into a TyreSize on first need.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Sizes in millimetres, the rim in inches. The sixth value is never filled by the parser.
struct TyreSize : vantor::Object
{
    VANTOR_DECLARE_CLASS(TyreSize);
    float width;
    float sidewall;
    float radius;
    float diameter;
    float circumference;
    float spare;
    float rim;

    static TyreSize* New();
    // width '/' aspect separator rim, for example "205/55R16" or "225/40 ZR18". Null or empty: all zeros.
    // No '/' or no separator raises System.IndexOutOfRangeException; a part that is no number
    // System.FormatException (numbers in the invariant culture).
    static TyreSize* Parse(vantor::ManagedString* text);

    float get_width() const { return width; }
    void set_width(float v) { width = v; }
    float get_sidewall() const { return sidewall; }
    void set_sidewall(float v) { sidewall = v; }
    float get_radius() const { return radius; }
    void set_radius(float v) { radius = v; }
    float get_diameter() const { return diameter; }
    void set_diameter(float v) { diameter = v; }
    float get_circumference() const { return circumference; }
    void set_circumference(float v) { circumference = v; }
    float get_spare() const { return spare; }
    void set_spare(float v) { spare = v; }
    float get_rim() const { return rim; }
    void set_rim(float v) { rim = v; }
};

// One axle setting of a car specification: ride height [m], spring and damper rates.
struct SuspensionSetting : vantor::Object
{
    VANTOR_DECLARE_CLASS(SuspensionSetting);
    float rideHeight;
    float spring;
    float damper;

    static SuspensionSetting* New();
};

struct TyreModel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TyreModel);
    vantor::Ref<kavraengine::AnimationCurve> driveCurve;
    vantor::Ref<kavraengine::AnimationCurve> lateralCurve;
    vantor::Ref<kavraengine::AnimationCurve> aligningCurve;
    float alignPeakAngle;
    float alignPeakValue;
    float alignTailValue;
    vantor::Ref<kavraengine::AnimationCurve> lockedCurve;
    vantor::Ref<TyreSize> size;
    int32_t typeIndex;
    vantor::Ref<vantor::ManagedString> sizeText;
    float baseLoad;
    float gripPenalty;
    float camber; // [degrees]
    float wear;

    // The constructor's defaults (the curves stay null until a setter or RebuildCurves runs).
    void Construct();

    void SetTypeIndex(int32_t value);
    int32_t GetTypeIndex() const { return typeIndex; }
    // Rebuilds; the parsed size is kept.
    void SetSizeText(vantor::ManagedString* text);
    vantor::ManagedString* GetSizeText() const { return sizeText.Get(); }
    void SetBaseLoad(float value);
    float GetBaseLoad() const { return baseLoad; }
    void SetGripPenalty(float value);
    float GetGripPenalty() const { return gripPenalty; }
    // Stores the camber [degrees].
    void SetGripScale(float value);
    float GetGripScale() const { return camber; }
    // Parses sizeText on first use.
    TyreSize* GetSize();
    // Replaces the size without rebuilding.
    void SetTyreSize(TyreSize* value) { size = value; }

    // coefficient(type) x baseLoad + 20 x width - 30 x gripPenalty.
    float GetPeakForce();
    void RebuildCurves();
    // A curve not built yet raises System.NullReferenceException.
    float EvaluateDrive(float slip);
    float EvaluateLateral(float slipAngle);
    float EvaluateAligning(float slipAngle);
    float EvaluateLocked(float slip);

    // Wear over one physics step from |longitudinal slip| and |lateral speed|; other types than 0-3 none.
    void ApplyWear(float slip, float lateralSpeed);
    // max(0, wear).
    float GetWear() const;
    void SetWear(float value) { wear = value; }

    // The key values the curves are built from.
    static float GetDrivePeakSlip() { return 0.1f; }
    static float GetDriveEndSlip() { return 15.0f; }
    static float GetTailShare() { return 0.5f; }
    static float GetFixedShare() { return 0.7f; }
    float GetDrivePeak();
    float GetDriveEnd();
    float GetLateralPeakAngle() const;
    float GetLateralPeak();
    float GetLateralEnd();
    float GetLockedEnd();
    float GetCamberShare() const;

    // The unit direction of v reversed and scaled by m; zero for a direction shorter than 1e-5.
    static kavraengine::Vector3 OpposingForce(kavraengine::Vector3 v, float m);

    // Peak coefficient and wear rate per step of a tyre type (any other type: coefficient 6, no wear).
    static float PeakCoefficient(int32_t type);
    static float WearRate(int32_t type);

private:
    float CamberPeak();
    static kavraengine::AnimationCurve* MakeCurve(const float (&times)[5], const float (&values)[5]);
};
} // namespace game
