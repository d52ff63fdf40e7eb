#pragma once

// TiltInput: the device's motion sensors turned into one smoothed orientation and three angles in degrees
// (yaw, pitch, roll), published with the settings in a class-wide block that any behaviour reads without a
// reference. Start copies the instance's eight settings into the block; from then on the block is the
// authority: each update reads the settings from it and writes back the orientation, the angles and the
// two offsets. The late update rotates the own object and the targets by the axes each one selects.
//
// Two sensor paths: the gyroscope's (attitude, unbiased rotation rate and gravity) and gravity alone (no
// gyroscope, or the class-wide gravityOnly flag). A sensor reading that is not finite counts as no reading
// for that update (gravity: pitch and roll 0) and is logged once per run.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// Which axes of the published orientation a target takes.
struct TiltTarget : vantor::Object
{
    VANTOR_DECLARE_CLASS(TiltTarget);
    vantor::Ref<kavraengine::Component> target;
    bool useYaw;
    bool usePitch;
    bool useRoll;

    static TiltTarget* New(kavraengine::Component* target, bool useYaw, bool usePitch, bool useRoll);
};

// A curve whose keys are reset in place: the key array and the curve object are made once.
struct ResettableCurve : vantor::Object
{
    VANTOR_DECLARE_CLASS(ResettableCurve);
    vantor::Ref<vantor::ArrayOf<kavraengine::Keyframe>> keys;
    vantor::Ref<kavraengine::AnimationCurve> curve;

    static ResettableCurve* New() { return vantor::New<ResettableCurve>(); }
    // Keys (time, value) with tangents 0; the count is fixed by the first call.
    void Set(const float* times, const float* values, int32_t count);
    float Evaluate(float time) { return curve->Evaluate(time); }
};

struct TiltInput : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TiltInput);

    // Settings.
    bool gravityOnly;
    float smoothingTime;  // [s]
    float yawOffset;      // [degrees]
    float pitchOffset;    // [degrees] the holding pitch that publishes 0
    float pitchOffsetMin; // [degrees]
    float pitchOffsetMax; // [degrees]
    float yawRateScale;   // used clamped to 0.1..4
    float pitchRateScale; // used clamped to 0.1..4
    // Smoothed state.
    kavraengine::Quaternion rotation;
    float yaw;   // [degrees]
    float pitch; // [degrees]
    float roll;  // [degrees]
    vantor::Ref<TiltTarget> axes;
    vantor::Ref<vantor::List<vantor::Ref<TiltTarget>>> targets;
    // The pitch correction, roll fade and yaw factor curves, rebuilt with new keys every update.
    vantor::Ref<ResettableCurve> pitchCurve;
    vantor::Ref<ResettableCurve> rollFadeCurve;
    vantor::Ref<ResettableCurve> yawFactorCurve;

    // The class-wide block: the eight settings, then the published state.
    struct Shared
    {
        bool gravityOnly = false;
        float smoothingTime = 0.1f;
        float yawOffset = 0.0f;
        float pitchOffset = 30.0f;
        float pitchOffsetMin = -70.0f;
        float pitchOffsetMax = 70.0f;
        float yawRateScale = 1.0f;
        float pitchRateScale = 1.0f;
        kavraengine::Quaternion rotation = kavraengine::Quaternion::Identity();
        float yaw = 0.0f;
        float pitch = 0.0f;
        float roll = 0.0f;
    };
    static Shared shared;

    static constexpr const char* kNoGyroscopeMessage =
        "Tilt input: no gyroscope, steering from gravity alone";
    static constexpr const char* kNoGyroscopeInEditorMessage =
        "Tilt input: the editor has no gyroscope, steering from gravity alone";
    static constexpr const char* kSensorNotFiniteMessage =
        "Tilt input: a sensor reading is not a finite number; read as none";

    void Construct();
    void Start();
    void Update();
    void LateUpdate() { ApplyRotation(); }
    void ApplyRotation();

    static kavraengine::Quaternion GetRotation() { return shared.rotation; }
    static float GetYaw() { return shared.yaw; }
    static float GetPitch() { return shared.pitch; }
    static float GetRoll() { return shared.roll; }
    static void GetAngles(float& outYaw, float& outPitch, float& outRoll);
    static float GetYawOffset() { return shared.yawOffset; }
    static float GetPitchOffset() { return shared.pitchOffset; }
    static float GetSmoothingTime() { return shared.smoothingTime; }
    static float GetYawRateScale() { return shared.yawRateScale; }
    static float GetPitchRateScale() { return shared.pitchRateScale; }
    static bool IsGravityOnly() { return shared.gravityOnly; }
    static void SetYawOffset(float value) { shared.yawOffset = value; }
    static void SetPitchOffset(float value) { shared.pitchOffset = value; }
    static void SetPitchLimits(float min, float max);
    static void SetYawRateScale(float value) { shared.yawRateScale = value; }
    static void SetPitchRateScale(float value) { shared.pitchRateScale = value; }
    static void SetSmoothingTime(float value) { shared.smoothingTime = value; }
    static void SetGravityOnly(bool value) { shared.gravityOnly = value; }
    static void AddYawOffset(float delta) { shared.yawOffset += delta; }
    static void AddPitchOffset(float delta) { shared.pitchOffset += delta; }
    // Device pitch and roll [degrees] from the gravity reading.
    static void ComputePitchAndRoll(float& outPitch, float& outRoll);
    // The same with the roll fade built in the given curve.
    static void ComputePitchAndRoll(ResettableCurve* rollFade, float& outPitch, float& outRoll);
    static kavraengine::Quaternion ComposeRotation(float yaw, float pitch, float roll);
    // The attitude of the platform's frame turned into the engine's: (0.5, 0.5, -0.5, 0.5) x a x (0, 0, 1,
    // 0).
    static kavraengine::Quaternion RemapAttitude(kavraengine::Quaternion attitude);

private:
    void WrapAndClamp();
    void BuildPitchCurve();
    void GyroscopePath(float t);
    void GravityOnlyPath(float t);
    void ApplyTo(TiltTarget* selection, kavraengine::Transform* transform);
};
} // namespace game
