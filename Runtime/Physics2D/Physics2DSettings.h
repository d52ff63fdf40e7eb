#pragma once

// Physics2DSettings: the project-wide 2D physics settings (manager-context slot 16): gravity, solver
// iterations and tolerances, query and callback switches and the 32 x 32 layer-collision matrix. Its
// class start-up starts and stops the whole 2D physics module.
//
// Box2D 2.4.1 compiles its tuning values in. In effect here: gravity and the iteration counts (at every
// step), m_VelocityThreshold (every new fixture's restitution threshold) and m_MinPenetrationForPenalty
// (the radius of every new polygon and edge shape). The other nine tuning fields are stored, clamped and
// written back but Box2D keeps its compiled values for them. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Math/Vector2f.h"

class PhysicsMaterial2D;

class Physics2DSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)

    static constexpr int kLayerCount = 32;
    static constexpr float kMinValue = 0.0001f;
    static constexpr float kMaxValue = 1000000.0f;
    // Solver iterations per step [Limit: 1 to 1000]: every iteration walks every contact and joint, and
    // a stored count of a billion froze the first step.
    static constexpr int kMaxIterations = 1000;
    // Degrees to radians, as the tuning values take them.
    static constexpr float kDegToRad = 0.017453292f;

    Physics2DSettings(MemoryLabel label, ObjectCreateMode mode);
    ~Physics2DSettings() override;

    // Registers the former field name, the level-unload world reset, and starts the module.
    static void InitializeClass();
    static void CleanupClass();

    // Clamps the iteration counts, then ApplyGravity, then ApplySolverSettings.
    void OnAfterLoad(int awakeMode) override;
    // Iterations are clamped to 1-kMaxIterations; the tolerances are clamped (the skin radius to
    // 0.0001-1).
    void CheckConsistency() override;
    // Every field but the default material to its default, the matrix to 32 rows (new rows all set),
    // then the solver settings applied.
    void Reset() override;

    // Stored form after the manager's: "m_Gravity" (Vector2f), "m_DefaultMaterial", the two iteration
    // counts, the eleven tolerances, three bools, alignment, "m_LayerCollisionMatrix" ("vector" of
    // "unsigned int" "data").
    DECLARE_OBJECT_SERIALIZE()

    // True when the two layers must not collide. Layers outside 0-31 log an error and count as
    // colliding.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Sets the world's gravity; unless it is (0, 0), wakes every dynamic body whose gravity scale is not 0.
    // A non-finite gravity (read from a file) is refused with an error: the last finite one stays.
    void ApplyGravity();
    void ApplySolverSettings();

    const Vector2f& GetGravity() const { return m_Gravity; }
    // A non-finite gravity is refused with an error and the previous one kept. Takes effect at the next
    // ApplyGravity.
    void SetGravity(const Vector2f& gravity);
    int GetVelocityIterations() const { return m_VelocityIterations; }
    int GetPositionIterations() const { return m_PositionIterations; }
    // [Limit: 1 to kMaxIterations] Read at every step.
    void SetVelocityIterations(int count);
    void SetPositionIterations(int count);
    float GetVelocityThreshold() const { return m_VelocityThreshold; }
    // The skin radius of polygon and edge shapes [m].
    float GetPolygonRadius() const { return m_MinPenetrationForPenalty; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    bool GetRaycastsStartInColliders() const { return m_RaycastsStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    void SetChangeStopsCallbacks(bool value) { m_ChangeStopsCallbacks = value; }
    PhysicsMaterial2D* GetDefaultMaterial() const;
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    // The row of a layer in 0-31 (bit b: collides with layer b); other layers are ignored. Fixtures
    // that already exist keep their contacts until they are refiltered.
    void SetLayerCollisionMask(int layer, uint32_t mask)
    {
        if (layer >= 0 && layer < kLayerCount && size_t(layer) < m_LayerCollisionMatrix.size())
            m_LayerCollisionMatrix[size_t(layer)] = mask;
    }
    float GetTimeToSleep() const { return m_TimeToSleep; }

private:
    void ResetFields();
    void ClampIterations();

    Vector2f m_Gravity;
    // The last finite gravity set or loaded (not stored): what a refused one is replaced by.
    Vector2f m_LastFiniteGravity;
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int m_VelocityIterations;
    int m_PositionIterations;
    // The eleven tolerances stay together and in transfer order.
    float m_VelocityThreshold;
    float m_MaxLinearCorrection;
    float m_MaxAngularCorrection; // [deg]
    float m_MaxTranslationSpeed;
    float m_MaxRotationSpeed; // [deg]
    float m_MinPenetrationForPenalty;
    float m_BaumgarteScale;
    float m_BaumgarteTimeOfImpactScale;
    float m_TimeToSleep;
    float m_LinearSleepTolerance;
    float m_AngularSleepTolerance; // [deg]
    bool m_RaycastsHitTriggers;
    bool m_RaycastsStartInColliders;
    bool m_ChangeStopsCallbacks;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The settings of context slot 16; null before they exist.
Physics2DSettings* GetPhysics2DSettings();
