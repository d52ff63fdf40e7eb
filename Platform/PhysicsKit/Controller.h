#pragma once

// The kit's capsule character controllers: an upright capsule moved by displacement, not by forces. Each
// controller has a kinematic actor with one capsule shape in its scene (ray casts and contacts meet it);
// a move sweeps that capsule through the scene's other solid shapes with Bullet's convex sweep in three
// passes:
//   1. up by the step offset (only when the move has a sideways part; a ceiling stops it early);
//   2. sideways, sliding along each surface met (up to kControllerSlideIterations sweeps); surfaces are
//      met by their horizontal normal, so sliding never lifts the capsule;
//   3. down by what the first pass rose plus the downward part of the move; a surface steeper than the
//      slope limit is slid down along its plane (up to kControllerSlideIterations sweeps).
// A move that ends higher than its start by more than the step offset (beyond its own upward part), or
// that climbs onto a surface steeper than the limit, is done again without the step: the step or slope
// blocks. Every sweep stops the skin width short of what it meets.
//
// Collision flags of a move: 1 sides, 2 above, 4 below. Each shape met reports once per move through the
// hit report; another controller's capsule goes to the controller callback instead. Controllers and
// their manager come from the allocator handed to CreateControllerManager. Main thread only; a
// controller must be released (or its manager released) before its scene.

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class Controller;
class ControllerManager;

enum ControllerFlag : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

// What the hit report asks of the kit for the object met (the kit applies no push in any case).
enum class ControllerAction : int
{
    kNone = 0,
    kPush = 1,
};

// Sideways and sliding sweeps per pass.
constexpr int kControllerSlideIterations = 4;

struct ControllerShapeHit
{
    Controller* controller = nullptr;
    Shape* shape = nullptr;
    double worldPos[3] = {0.0, 0.0, 0.0}; // where the capsule touched the shape
    Vec3 worldNormal;                     // the surface's normal there, towards the controller
    Vec3 dir;                             // unit direction of the pass that met it
    float length = 0.0f;                  // the pass's full length [m]
};

struct ControllersHit
{
    Controller* controller = nullptr;
    Controller* other = nullptr;
};

class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual ControllerAction OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual ControllerAction OnControllerHit(const ControllersHit& hit) = 0;
};

struct CapsuleControllerDesc
{
    double position[3] = {0.0, 0.0, 0.0}; // capsule centre
    int upDirection = 1;                  // 1: Y (the only axis the kit moves along)
    float slopeLimit = 0.707f;            // cosine of the steepest walkable slope, >= 0 (0: every slope)
    float skinWidth = 0.1f;               // [m], >= 0
    float stepOffset = 0.5f;              // [m], >= 0
    UserControllerHitReport* callback = nullptr;
    int interactionFlag = 0; // kept
    void* userData = nullptr;
    float radius = 0.5f; // [m], > 0
    float height = 1.0f; // cylinder between the cap centres [m], > 0
    int climbingMode = 0; // kept
    bool IsValid() const;
};

class Controller
{
public:
    // Returns the collision flags too (also in `collisionFlags`). A displacement shorter than
    // `minDistance` is not carried out; a non-finite one is refused with an error. `groupsMask` is kept for
    // the call's shape and not used.
    uint32_t Move(const Vec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
                  float sharpness = 1.0f, const void* groupsMask = nullptr);
    // Places the capsule centre without sweeping; false, with an error, for a non-finite position.
    bool SetPosition(const double position[3]);
    // The centre now (before the next move) and after the last move (the same point: no filtering).
    void GetPosition(double out[3]) const;
    void GetFilteredPosition(double out[3]) const;
    Actor* GetActor() const { return m_Actor; }
    // Off: moves go through everything.
    void SetCollision(bool enabled) { m_Collision = enabled; }
    bool GetCollision() const { return m_Collision; }
    // The scene changed outside the controller: nothing is cached between moves, so nothing to do.
    void ReportSceneChanged() {}
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }
    // False, with an error, unless finite and > 0.
    bool SetRadius(float radius);
    bool SetHeight(float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }
    float GetSlopeLimit() const { return m_SlopeLimit; }
    float GetStepOffset() const { return m_StepOffset; }
    float GetSkinWidth() const { return m_SkinWidth; }
    int GetInteractionFlag() const { return m_InteractionFlag; }
    int GetClimbingMode() const { return m_ClimbingMode; }
    ControllerManager& GetManager() const { return *m_Manager; }

    // Kit-internal ------------------------------------------------------------------------------------
    Controller(ControllerManager& manager, Scene& scene, const CapsuleControllerDesc& desc, Actor& actor);

private:
    struct Sweep;
    struct MoveState;
    bool SweepCapsule(const double from[3], const Vec3& motion, uint32_t activeGroups, Sweep& hit) const;
    float SurfaceUp(const Sweep& hit, const double position[3], float& height) const;
    void Report(const Sweep& hit, const Vec3& dir, float length, MoveState& state);
    double MovePass(double position[3], Vec3 motion, uint32_t activeGroups, bool slideHorizontally,
                    uint32_t hitFlag, MoveState& state, bool& steepLanding, bool& landed);
    void Place();

    ControllerManager* m_Manager;
    Scene* m_Scene;
    Actor* m_Actor;
    double m_Position[3];
    float m_SlopeLimit;
    float m_SkinWidth;
    float m_StepOffset;
    UserControllerHitReport* m_Callback;
    int m_InteractionFlag;
    int m_ClimbingMode;
    void* m_UserData;
    float m_Radius;
    float m_Height;
    bool m_Collision = true;
};

class ControllerManager
{
public:
    // Null, with an error through the scene's SDK, for an invalid description or when the kinematic actor
    // cannot be made.
    Controller* CreateController(Scene& scene, const CapsuleControllerDesc& desc);
    // Releases the controller and its actor; a controller of another manager is reported.
    void ReleaseController(Controller& controller);
    uint32_t GetNbControllers() const { return uint32_t(m_Controllers.size()); }
    Controller* GetController(uint32_t index) const
    {
        return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
    }
    // The controller whose actor holds the shape, or null.
    Controller* FindController(const Shape& shape) const;
    UserAllocator& GetAllocator() const { return *m_Allocator; }

    // Kit-internal ------------------------------------------------------------------------------------
    explicit ControllerManager(UserAllocator& allocator) : m_Allocator(&allocator) {}
    ~ControllerManager();

private:
    UserAllocator* m_Allocator;
    std::vector<Controller*> m_Controllers;
};

// The manager and every controller come from `allocator` (which must outlive the manager).
ControllerManager* CreateControllerManager(UserAllocator* allocator);
// Releases the controllers still in the manager, then the manager.
void ReleaseControllerManager(ControllerManager* manager);
} // namespace PhysicsKit
