/*
 * Holds the tunable values of the 2D physics, keeps them within range and hands gravity to the
 * Box2D world. Construction fills in the defaults, Transfer exchanges the fields with stored data,
 * and OnAfterLoad then clamps the iteration counts and applies gravity. Gravity that is not finite
 * is stopped twice: SetGravity refuses it, and ApplyGravity falls back on the last finite value.
 * Class setup and cleanup also start and end the physics module. The world queries read the two
 * raycast flags through GetPhysics2DSettings.
 */
#include "Runtime/Physics2D/Physics2DSettings.h"

#include "Runtime/Physics2D/Physics2DClamp.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"

namespace
{

// One bit per layer, all set: a matrix row that collides with every layer.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
} // namespace

Physics2DSettings::Physics2DSettings(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode)
{
    ResetFields();
}

Physics2DSettings::~Physics2DSettings() = default;

void Physics2DSettings::InitializeClass()
{
    // Values stored under the first name are read into the field that Transfer calls
    // m_ChangeStopsCallbacks.
    RegisterFieldNameConversion("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GetGlobalCallbacks().afterSceneUnloaded().Register(&ResetPhysics2DWorldIfEmpty);
    InitializePhysics2D();
}

void Physics2DSettings::CleanupClass()
{
    // Unregistered before the module is torn down, so that a later scene unload cannot call into
    // it.
    GetGlobalCallbacks().afterSceneUnloaded().Unregister(&ResetPhysics2DWorldIfEmpty);
    CleanupPhysics2D();
}

void Physics2DSettings::ResetFields()
{
    m_Gravity = Vector2f(0.0f, -9.81f);
    // Gives ApplyGravity a finite value to fall back on before any other has been set or loaded.
    m_LastFiniteGravity = m_Gravity;
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_RaycastsHitTriggers = true;
    m_RaycastsStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    m_LayerCollisionMatrix.resize(kLayerCount, kAllLayers);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    ResetFields();
    ApplySolverSettings();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    ClampIterations();
    for (float* value :
         {&m_VelocityThreshold, &m_MaxLinearCorrection, &m_MaxAngularCorrection, &m_MaxTranslationSpeed,
          &m_MaxRotationSpeed, &m_BaumgarteScale, &m_BaumgarteTimeOfImpactScale, &m_TimeToSleep,
          &m_LinearSleepTolerance, &m_AngularSleepTolerance})
        *value = ClampStoredValue(*value, kMinValue, kMaxValue);
    // Clamped apart from the others because its upper bound is 1 rather than kMaxValue.
    m_MinPenetrationForPenalty = ClampStoredValue(m_MinPenetrationForPenalty, kMinValue, 1.0f);
}

namespace
{
// Counts of 0 or -3 become 1 and those above kMaxIterations become kMaxIterations, so a step has
// at least one iteration of each kind.
int ClampIterationCount(int count)
{
    return count < 1                                   ? 1
           : count > Physics2DSettings::kMaxIterations ? Physics2DSettings::kMaxIterations
                                                       : count;
}

bool IsFinite(const Vector2f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void LogNonFiniteGravity(const Vector2f& refused, const Vector2f& kept, int instanceID)
{
    LogEngineMessage(FormatString("Physics2DSettings gravity (%g, %g) is not finite; (%g, %g) is kept.",
                                  double(refused.x), double(refused.y), double(kept.x), double(kept.y)),
                     0, "", __LINE__, kLogError, instanceID);
}
} // namespace

void Physics2DSettings::ClampIterations()
{
    m_VelocityIterations = ClampIterationCount(m_VelocityIterations);
    m_PositionIterations = ClampIterationCount(m_PositionIterations);
}

void Physics2DSettings::SetVelocityIterations(int count)
{
    m_VelocityIterations = ClampIterationCount(count);
}

void Physics2DSettings::SetPositionIterations(int count)
{
    m_PositionIterations = ClampIterationCount(count);
}

// Changes the two gravity fields together, or neither when a component is NaN or infinite. The
// world and its sleeping bodies are not touched here; ApplyGravity does that.
void Physics2DSettings::SetGravity(const Vector2f& gravity)
{
    if (!IsFinite(gravity))
    {
        LogNonFiniteGravity(gravity, m_Gravity, GetInstanceID());
        return;
    }
    m_Gravity = gravity;
    m_LastFiniteGravity = gravity;
}

void Physics2DSettings::OnAfterLoad(int awakeMode)
{
    Super::OnAfterLoad(awakeMode);
    // The loader need not have run CheckConsistency; the step reads the counts as they are.
    ClampIterations();
    ApplyGravity();
    ApplySolverSettings();
}

// The order of the calls is the order of the fields in a binary stream. m_LastFiniteGravity is
// left out, so it survives a load and can replace a bad stored gravity.
template <class TransferFunction> void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
    transfer.Transfer(m_PositionIterations, "m_PositionIterations");
    transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
    transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
    transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
    transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
    transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
    transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
    transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
    transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
    transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
    transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
    transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Transfer(m_RaycastsStartInColliders, "m_RaycastsStartInColliders");
    transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
    // The three flags before this can end off a four-byte boundary; the matrix starts on one.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

IMPLEMENT_OBJECT_SERIALIZE(Physics2DSettings)

bool Physics2DSettings::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    if (layerA >= 0 && layerA < kLayerCount && layerB >= 0 && layerB < kLayerCount)
    {
        // A stored matrix may hold fewer rows than 32: missing rows collide with everything.
        uint32_t row = size_t(layerA) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[size_t(layerA)]
                                                                      : kAllLayers;
        // A clear bit means the pair is ignored: with row 0xFFFFFFDF, layer 5 (mask 0x20) gives
        // true and layer 4 (mask 0x10) gives false. Just layerA's row is read, so swapped
        // arguments agree only while the matrix is symmetric.
        return (row & (1u << layerB)) == 0;
    }
    LogEngineMessage(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                                  kLayerCount - 1),
                     0, "", __LINE__, kLogError, GetInstanceID());
    // A layer out of range is logged and then answered as not ignored.
    return false;
}

// Transfer writes m_Gravity without SetGravity's test, so it is tested again here. If a new object
// loads (NaN, 0), the error is logged and (0, -9.81) from ResetFields is restored. Without a world
// the fields are still put right.
void Physics2DSettings::ApplyGravity()
{
    if (!IsFinite(m_Gravity))
    {
        LogNonFiniteGravity(m_Gravity, m_LastFiniteGravity, GetInstanceID());
        m_Gravity = m_LastFiniteGravity;
    }
    m_LastFiniteGravity = m_Gravity;
    b2World* world = GetPhysics2DWorld();
    if (world == nullptr)
        return;
    world->SetGravity(b2Vec2(m_Gravity.x, m_Gravity.y));
    // Zero gravity gives a sleeping body no reason to move, so none is woken.
    if (m_Gravity.x == 0.0f && m_Gravity.y == 0.0f)
        return;
    // Box2D does not integrate sleeping bodies, so a resting one would ignore the new gravity
    // until something else woke it. Static and kinematic bodies, and those with a gravity scale of
    // 0, do not respond to gravity and are left as they are.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
            Box2DAdapter::WakeUp(*body);
}

void Physics2DSettings::ApplySolverSettings()
{
    // Box2D compiles its tuning values in. The skin radius and the velocity threshold are read from
    // these fields when shapes and fixtures are made; the rest stay stored only.
}

PhysicsMaterial2D* Physics2DSettings::GetDefaultMaterial() const
{
    return m_DefaultMaterial;
}

Physics2DSettings* GetPhysics2DSettings()
{
    // The cast is unchecked, so the context slot must hold a Physics2DSettings. The queries allow
    // for null and then treat both raycast flags as on.
    return static_cast<Physics2DSettings*>(GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings));
}
