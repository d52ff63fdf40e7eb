/*
 * Stands between the engine and Box2D, which asserts on bad numbers and allows no structural
 * change while a world is stepping. Values are checked first, and bad ones are replaced or the
 * call is refused. Changes asked for during a step are queued in s_Deferred and run in order once
 * Step has unlocked the world, while calls that must return a new object are refused instead.
 * Calls that make Box2D recompute mass save the old mass data, keep the densities out of Box2D's
 * sum, and then set mass, centre and inertia by ComputeMassRule.
 */
#include "Runtime/Physics2D/Box2DAdapter.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace Box2DAdapter
{
namespace
{
// One queued change. The world decides which run picks it up, and the body lets ForgetBody cancel
// it.
struct DeferredChange
{
    b2World* world;
    b2Body* body; // null for changes that name no body
    // Empty once the entry is cancelled; RunDeferredChanges skips it then.
    std::function<void()> change;
    b2Joint* joint = nullptr; // the joint a deferred joint destruction removes
};

// One queue for all worlds. Entries of the same world run in the order they were added.
std::vector<DeferredChange> s_Deferred;
// The batch being run by RunDeferredChanges; a body destroyed by it drops its later entries.
std::vector<DeferredChange>* s_Running = nullptr;

bool IsLocked(const b2Body& body)
{
    return body.GetWorld()->IsLocked();
}

// The functions queued here hold plain pointers or references to their body, so an entry must name
// that body for ForgetBody to find it.
void Defer(b2World* world, b2Body* body, std::function<void()> change, b2Joint* joint = nullptr)
{
    s_Deferred.push_back(DeferredChange{world, body, std::move(change), joint});
}

// A cancelled entry does not count as pending, hence the test of its function.
bool IsJointDestructionPending(const b2Joint* joint)
{
    for (const DeferredChange& entry : s_Deferred)
        if (entry.joint == joint && entry.change)
            return true;
    return false;
}

// Cancels what is queued for a body about to be freed. Entries are blanked, not erased, because
// RunDeferredChanges may be looping over the running batch at this moment.
void ForgetBody(b2Body* body)
{
    for (DeferredChange& entry : s_Deferred)
        if (entry.body == body)
            entry.change = nullptr;
    if (s_Running != nullptr)
        for (DeferredChange& entry : *s_Running)
            if (entry.body == body)
                entry.change = nullptr;
}

// Also false for a non-finite point.
bool WithinShapeReach(const b2Vec2& p)
{
    // Compares squares, which needs no root. A finite but huge coordinate such as 1e20 overflows
    // to infinity when squared and is refused too.
    return p.x * p.x + p.y * p.y <= kMaxShapeReach * kMaxShapeReach;
}

bool IsFinite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

void LogError(const char* message, int contextID)
{
    LogEngineMessage(message, 0, "", __LINE__, kLogError, contextID);
}

// Box2D sums fixture mass itself in these calls; with every density held at 0 its sum is empty and
// cannot fail its inertia assertion, and the mass rule replaces the result right after.
class DensityHold
{
public:
    // Setting a density does not make Box2D recompute the mass, so the body's mass data is
    // unchanged until the held call itself runs.
    explicit DensityHold(b2Body& body) : m_Body(body)
    {
        for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            m_Saved.push_back(fixture->GetDensity());
            fixture->SetDensity(0.0f);
        }
    }
    ~DensityHold()
    {
        size_t index = 0;
        for (b2Fixture* fixture = m_Body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (index < m_Saved.size())
                fixture->SetDensity(m_Saved[index++]);
    }
    // A copy would write the saved densities back a second time.
    DensityHold(const DensityHold&) = delete;
    DensityHold& operator=(const DensityHold&) = delete;

private:
    b2Body& m_Body;
    std::vector<float> m_Saved;
};

// Positive when b lies counter-clockwise from a. Works in double so that nearly collinear corners
// keep a usable sign.
double Cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Whether Box2D's b2PolygonShape::Set accepts the points without an assertion: the points are merged
// within half the linear slop as Box2D merges them, the convex hull (collinear points dropped) must keep
// 3 corners and enclose more than b2_epsilon. The area is taken with a margin so that rounding
// differences between this hull and Box2D's never let through a polygon that Box2D refuses.
bool IsPolygonAcceptedByBox2D(const b2Vec2* points, int count)
{
    // Must come first: the arrays below have room for b2_maxPolygonVertices points only.
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 welded[b2_maxPolygonVertices];
    int weldedCount = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!IsFinite(points[i]))
            return false;
        bool unique = true;
        // Compares squared distances. The first point of a close group stays and later ones are
        // dropped, so the result depends on the order of the input, as in Box2D.
        for (int j = 0; j < weldedCount; ++j)
            if (b2DistanceSquared(points[i], welded[j]) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop))
            {
                unique = false;
                break;
            }
        if (unique)
            welded[weldedCount++] = points[i];
    }
    if (weldedCount < 3)
        return false;

    // Monotone chain over the merged points, strictly convex (collinear points dropped).
    int order[b2_maxPolygonVertices];
    for (int i = 0; i < weldedCount; ++i)
        order[i] = i;
    // Insertion sort of the indices by x, then y, which is enough for so few points. The chain
    // passes below need this order.
    for (int i = 1; i < weldedCount; ++i)
        for (int j = i; j > 0; --j)
        {
            const b2Vec2& a = welded[order[j - 1]];
            const b2Vec2& b = welded[order[j]];
            if (a.x > b.x || (a.x == b.x && a.y > b.y))
                std::swap(order[j - 1], order[j]);
            else
                break;
        }
    // Each chain can hold all the points for a while before corners are removed, hence twice the
    // maximum.
    int hull[2 * b2_maxPolygonVertices];
    int size = 0;
    // Twice the signed area of the triangle o, a, b: above 0 for a left turn, 0 for collinear
    // points. The coordinates are widened before the subtraction so that it does not round in
    // float.
    auto turn = [&](int o, int a, int b)
    {
        const b2Vec2& p = welded[o];
        return Cross(double(welded[a].x) - p.x, double(welded[a].y) - p.y, double(welded[b].x) - p.x,
                     double(welded[b].y) - p.y);
    };
    // Pass 0 goes from left to right and builds the lower chain, pass 1 goes back and builds the
    // upper one. For the unit square, pass 0 leaves (0,0) and (1,0), pass 1 adds (1,1) and (0,1),
    // and the hull runs counter-clockwise.
    for (int pass = 0; pass < 2; ++pass)
    {
        int start = size;
        for (int k = 0; k < weldedCount; ++k)
        {
            int i = pass == 0 ? order[k] : order[weldedCount - 1 - k];
            // The start bound keeps the second pass from removing corners of the first. Using <=
            // also removes the middle one of three collinear points.
            while (size >= start + 2 && turn(hull[size - 2], hull[size - 1], i) <= 0.0)
                --size;
            hull[size++] = i;
        }
        --size; // the last point starts the other chain
    }
    // Points on one line leave just the two ends, one from each pass, and are refused here.
    if (size < 3)
        return false;
    // Sums a fan of triangles from the first corner; the unit square gives 0.5 + 0.5 = 1.
    double area = 0.0;
    for (int i = 1; i + 1 < size; ++i)
        area += 0.5 * turn(hull[0], hull[i], hull[i + 1]);
    return area > 4.0 * double(b2_epsilon);
}

bool AllFinite(std::initializer_list<float> values)
{
    for (float value : values)
        if (!std::isfinite(value))
            return false;
    return true;
}

// Swaps an inverted pair, so 2 and -1 become -1 and 2. Member pointers let one function serve both
// angle and translation limits.
template <class Def> void OrderLimits(Def& def, float Def::*lower, float Def::*upper)
{
    if (def.*lower > def.*upper)
        std::swap(def.*lower, def.*upper);
}

// Box2D keeps the definition's numbers as they are; a non-finite one poisons both bodies at the next step,
// and an inverted limit pair fails its assertion.
template <class Def> b2Joint* CreateCheckedJoint(b2World& world, Def def, bool finite, int contextID)
{
    if (!finite)
    {
        LogError("2D joint values are not finite; the joint is not created.", contextID);
        return nullptr;
    }
    // The definition was passed by value, so reordering does not touch the caller's. The branches
    // are if constexpr because the other definitions lack these members.
    if constexpr (std::is_same_v<Def, b2RevoluteJointDef>)
        OrderLimits(def, &Def::lowerAngle, &Def::upperAngle);
    if constexpr (std::is_same_v<Def, b2PrismaticJointDef> || std::is_same_v<Def, b2WheelJointDef>)
        OrderLimits(def, &Def::lowerTranslation, &Def::upperTranslation);
    return world.CreateJoint(&def);
}

// The mass Box2D's SetMassData keeps: it replaces a mass of 0 or less by 1 (and would keep a NaN).
float MassBox2DUses(float mass)
{
    return mass > 0.0f && std::isfinite(mass) ? mass : 1.0f;
}

// The shift Box2D's SetMassData subtracts from the inertia about the origin, computed as it computes it:
// m·(cx² + cy²) in single precision.
float Box2DShift(const b2MassData& data)
{
    return data.mass * b2Dot(data.center, data.center);
}

// Makes mass data that SetMassData accepts without failing its assertion (I − m·|c|² > 0 whenever I > 0):
// the smallest inertia above the shift is taken directly when single precision cannot carry the rule's
// (a small fixture far from the body origin). False when the data cannot be carried at all (a non-finite
// centre, inertia or shift); `wanted` gets the inertia about the centre that the rule asked for.
bool MakeMassDataAcceptable(b2MassData& data, float& wanted, bool& raised)
{
    raised = false;
    // The mass is settled first because the shift below depends on it.
    data.mass = MassBox2DUses(data.mass);
    if (!IsFinite(data.center) || !std::isfinite(data.I) || data.I < 0.0f)
        return false;
    const float shift = Box2DShift(data);
    if (!std::isfinite(shift))
        return false;
    wanted = data.I - shift;
    // With mass 1 and a centre 1000 from the origin the shift is 1000000, where floats are 0.0625
    // apart. An inertia of 0.01 about the centre is lost in rounding, and the next float leaves
    // 0.0625. An inertia of exactly 0, as with fixed rotation, is left alone, since the assertion
    // concerns only values above 0.
    if (data.I > 0.0f && !(data.I - shift > 0.0f))
    {
        // For floats a − b > 0 exactly when a > b (gradual underflow), so the next float above the shift
        // is the smallest inertia Box2D keeps.
        data.I = std::nextafter(shift, INFINITY);
        // The next float above the largest finite shift is infinity, which cannot be carried.
        if (!std::isfinite(data.I))
            return false;
        raised = true;
    }
    return true;
}

// previous: the body's mass data before the change that led here (Box2D resets it on fixture and type
// changes); kept when the rule's data cannot be carried.
void ApplyMassRuleNow(b2Body& body, float mass, int contextID, const b2MassData& previous)
{
    if (body.GetType() != b2_dynamicBody)
    {
        // Box2D ignores mass data of static and kinematic bodies.
        return;
    }
    // Written as a negation so that NaN, for which each comparison is false, is caught as well.
    if (!(mass > 0.0f) || !std::isfinite(mass))
    {
        LogError(FormatString("Rigidbody2D mass %g is not a finite value above 0; 1 is used.", double(mass))
                     .c_str(),
                 contextID);
        mass = 1.0f;
    }
    b2MassData data = ComputeMassRule(body, mass);
    float wanted = 0.0f;
    bool raised = false;
    if (!MakeMassDataAcceptable(data, wanted, raised))
    {
        LogError(FormatString("Rigidbody2D mass data cannot be kept (centre of mass (%g, %g), inertia %g); "
                              "the body keeps its previous mass data.",
                              double(data.center.x), double(data.center.y), double(data.I))
                     .c_str(),
                 contextID);
        // Falls back in two steps: the previous data, which brings its previous mass along, and if
        // that cannot be carried either, the given mass centred on the body origin with inertia 0.
        data = previous;
        if (!MakeMassDataAcceptable(data, wanted, raised))
            data = b2MassData{MassBox2DUses(mass), b2Vec2(0.0f, 0.0f), 0.0f};
        body.SetMassData(&data);
        return;
    }
    // The warning gives inertias about the centre of mass, so the shift is taken off again.
    if (raised)
        LogEngineMessage(FormatString("Rigidbody2D inertia is too small to be kept with its centre of mass "
                                      "%g from the body's origin; %g is used instead of %g.",
                                      double(std::sqrt(b2Dot(data.center, data.center))),
                                      double(data.I - Box2DShift(data)), double(wanted)),
                         0, "", __LINE__, kLogWarning, contextID);
    body.SetMassData(&data);
}

// Box2D reports the inertia about the body origin, the same form SetMassData takes, so this result
// can be handed back later.
b2MassData CurrentMassData(const b2Body& body)
{
    b2MassData data;
    body.GetMassData(&data);
    return data;
}
} // namespace

// The world is unlocked again when Step returns, so the changes queued by its callbacks can run at
// once, before the caller reads any state.
void Step(b2World& world, float timeStep, int velocityIterations, int positionIterations)
{
    world.Step(timeStep, velocityIterations, positionIterations);
    RunDeferredChanges(world);
}

// True means the change is queued and the caller must not make it itself; false means nothing was
// done and the caller goes on directly. An entry queued here is dropped if the body is destroyed
// first.
bool DeferWhileStepping(b2Body& body, std::function<void()> change)
{
    if (!IsLocked(body))
        return false;
    Defer(body.GetWorld(), &body, std::move(change));
    return true;
}

// Same contract for a change tied to no single body; destroying a body does not cancel it.
bool DeferWhileStepping(b2World& world, std::function<void()> change)
{
    if (!world.IsLocked())
        return false;
    Defer(&world, nullptr, std::move(change));
    return true;
}

void RunDeferredChanges(b2World& world)
{
    if (world.IsLocked() || s_Deferred.empty())
        return;
    std::vector<DeferredChange> batch;
    std::vector<DeferredChange> others;
    // Splits the queue and keeps the order within both parts; entries of other worlds wait for
    // their own run.
    for (DeferredChange& entry : s_Deferred)
        (entry.world == &world ? batch : others).push_back(std::move(entry));
    // Done before any change runs: a change that queues another one adds it to s_Deferred, not to
    // the batch being looped over, and it waits for the next run.
    s_Deferred.swap(others);
    // A change may itself start a run, for example by stepping another world, so the outer batch
    // is put back afterwards.
    std::vector<DeferredChange>* outer = s_Running;
    s_Running = &batch;
    for (size_t i = 0; i < batch.size(); ++i)
        if (batch[i].change)
        {
            // Moved out before the call because a deferred DestroyBody reaches ForgetBody, which
            // blanks the entries of that body, its own included. Run in place, the function would
            // be destroyed while executing.
            std::function<void()> change = std::move(batch[i].change);
            change();
        }
    s_Running = outer;
}

// Queued changes of this world point into it, so they are dropped, not run. A null world deletes
// nothing.
void DeleteWorld(b2World* world)
{
    std::vector<DeferredChange> others;
    for (DeferredChange& entry : s_Deferred)
        if (entry.world != world)
            others.push_back(std::move(entry));
    s_Deferred.swap(others);
    if (world != nullptr)
        KAVRA_DELETE(world, kMemPhysics);
}

b2Body* CreateBody(b2World& world, b2BodyDef def, int contextID)
{
    // Refused, not deferred, because the caller needs the new body at once.
    if (world.IsLocked())
    {
        LogError("Rigidbody2D cannot be created while the physics world is stepping.", contextID);
        return nullptr;
    }
    // Position and angle are replaced together, even if only one of them is bad. The definition is
    // a copy, so the caller's stays as it was.
    if (!IsFinite(def.position) || !std::isfinite(def.angle))
    {
        LogError("Rigidbody2D position or rotation is not finite; the body is placed at (0, 0) with angle 0.",
                 contextID);
        def.position.SetZero();
        def.angle = 0.0f;
    }
    if (!IsFinite(def.linearVelocity) || !std::isfinite(def.angularVelocity))
    {
        def.linearVelocity.SetZero();
        def.angularVelocity = 0.0f;
    }
    // The negated test sends both NaN and negative damping to 0.
    if (!(def.linearDamping >= 0.0f) || !std::isfinite(def.linearDamping))
        def.linearDamping = 0.0f;
    if (!(def.angularDamping >= 0.0f) || !std::isfinite(def.angularDamping))
        def.angularDamping = 0.0f;
    return world.CreateBody(&def);
}

void DestroyBody(b2World& world, b2Body* body)
{
    if (body == nullptr)
        return;
    if (world.IsLocked())
    {
        // Calls this function again after the step, so that ForgetBody runs then. If the same body
        // was queued twice, the first run blanks the second entry.
        Defer(&world, body, [&world, body]() { DestroyBody(world, body); });
        return;
    }
    // Later entries for this body must be cancelled before it is freed, or they would run on a
    // dead pointer.
    ForgetBody(body);
    world.DestroyBody(body);
}

void SetTransform(b2Body& body, const b2Vec2& position, float angle, int contextID)
{
    // Checked before the lock test, so a queued pose is known to be finite and the error comes at
    // the time of the call.
    if (!IsFinite(position) || !std::isfinite(angle))
    {
        LogError("Rigidbody2D position or rotation is not finite; the body keeps its pose.", contextID);
        return;
    }
    if (IsLocked(body))
    {
        Defer(body.GetWorld(), &body, [&body, position, angle]() { body.SetTransform(position, angle); });
        return;
    }
    body.SetTransform(position, angle);
}

void SetType(b2Body& body, b2BodyType type, float mass)
{
    if (IsLocked(body))
    {
        Defer(body.GetWorld(), &body, [&body, type, mass]() { SetType(body, type, mass); });
        return;
    }
    // Taken before the change, because Box2D resets the mass data in SetType.
    const b2MassData previous = CurrentMassData(body);
    {
        // The inner scope ends the hold before the mass rule runs. ComputeMassRule skips fixtures
        // of density 0 and would otherwise find no fixture mass at all.
        DensityHold hold(body);
        body.SetType(type);
    }
    ApplyMassRuleNow(body, mass, 0, previous);
}

// The flag has to be set before the rule is applied, since ComputeMassRule reads it from the body
// and then gives inertia 0.
void SetFixedRotation(b2Body& body, bool fixedRotation, float mass)
{
    if (IsLocked(body))
    {
        Defer(body.GetWorld(), &body,
              [&body, fixedRotation, mass]() { SetFixedRotation(body, fixedRotation, mass); });
        return;
    }
    const b2MassData previous = CurrentMassData(body);
    {
        DensityHold hold(body);
        body.SetFixedRotation(fixedRotation);
    }
    ApplyMassRuleNow(body, mass, 0, previous);
}

void SetEnabled(b2Body& body, bool enabled)
{
    if (IsLocked(body))
    {
        Defer(body.GetWorld(), &body, [&body, enabled]() { body.SetEnabled(enabled); });
        return;
    }
    body.SetEnabled(enabled);
}

// The fixtures decide only where the mass lies and how it is spread; the total is the mass passed
// in. Sums are kept in double because the centre inertia is the difference of two values that can
// be large and close.
b2MassData ComputeMassRule(const b2Body& body, float mass)
{
    double fixtureMass = 0.0, cx = 0.0, cy = 0.0, originInertia = 0.0;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->IsSensor() || fixture->GetDensity() == 0.0f)
            continue;
        b2MassData data;
        fixture->GetMassData(&data);
        fixtureMass += data.mass;
        cx += double(data.mass) * data.center.x;
        cy += double(data.mass) * data.center.y;
        // Box2D gives each fixture's inertia about the body origin, so the values add up without a
        // shift.
        originInertia += data.I;
    }
    b2MassData result;
    result.mass = mass;
    result.center.SetZero();
    double centreInertia = 0.0;
    if (fixtureMass > 0.0)
    {
        cx /= fixtureMass;
        cy /= fixtureMass;
        result.center.Set(float(cx), float(cy));
        // Parallel axis theorem. Take fixture masses 1 and 3 at x = 0 and x = 4, each with inertia
        // 0.5 about its own centre: the centre is at 3, the origin inertia 49, and the centre
        // inertia 49 - 4 * 9 = 13.
        centreInertia = originInertia - fixtureMass * (cx * cx + cy * cy);
    }
    if (body.IsFixedRotation())
    {
        result.I = 0.0f;
        return result;
    }
    // Scales from the fixtures' mass to the body's: with mass 10 the example gives 13 * 10 / 4 =
    // 32.5, and 32.5 + 10 * 9 = 122.5 about the origin. Without any counted fixture mass the
    // inertia is 1, whatever the mass.
    double scaled = centreInertia > 0.0 ? centreInertia * double(mass) / fixtureMass : 1.0;
    // Handed over about the body origin, as SetMassData expects.
    result.I = float(scaled + double(mass) * (cx * cx + cy * cy));
    return result;
}

void ApplyMassRule(b2Body& body, float mass, int contextID)
{
    if (IsLocked(body))
    {
        // The current mass data is read when the entry runs, not now, since earlier entries may
        // have changed it.
        Defer(body.GetWorld(), &body,
              [&body, mass, contextID]() { ApplyMassRuleNow(body, mass, contextID, CurrentMassData(body)); });
        return;
    }
    ApplyMassRuleNow(body, mass, contextID, CurrentMassData(body));
}

b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& def, float mass, int contextID)
{
    if (IsLocked(body))
    {
        LogError("Collider2D cannot be created while the physics world is stepping.", contextID);
        return nullptr;
    }
    b2FixtureDef copy = def;
    float density = def.density;
    if (!(density >= 0.0f) || !std::isfinite(density))
    {
        LogError("Collider2D density must be a finite value of at least 0; 0 is used.", contextID);
        density = 0.0f;
    }
    // With density 0 Box2D adds the fixture without recomputing the mass. The real density is set
    // afterwards, in time for ComputeMassRule to read it.
    copy.density = 0.0f;
    const b2MassData previous = CurrentMassData(body);
    b2Fixture* fixture = body.CreateFixture(&copy);
    if (fixture == nullptr)
        return nullptr;
    fixture->SetDensity(density);
    ApplyMassRuleNow(body, mass, contextID, previous);
    return fixture;
}

// Null is ignored. During a step the call is queued with the mass given now.
void DestroyFixture(b2Body& body, b2Fixture* fixture, float mass)
{
    if (fixture == nullptr)
        return;
    if (IsLocked(body))
    {
        Defer(body.GetWorld(), &body, [&body, fixture, mass]() { DestroyFixture(body, fixture, mass); });
        return;
    }
    const b2MassData previous = CurrentMassData(body);
    {
        DensityHold hold(body);
        fixture->SetDensity(0.0f);
        body.DestroyFixture(fixture);
    }
    ApplyMassRuleNow(body, mass, 0, previous);
}

bool SetPolygon(b2PolygonShape& shape, const b2Vec2* points, int count, float skinRadius, int contextID)
{
    // Also bounds count for the loop below. When the function returns false, the shape has not
    // been touched.
    if (!IsPolygonAcceptedByBox2D(points, count))
    {
        LogError("Polygon shape is degenerate (fewer than 3 distinct corners, more than 8, or no area); the "
                 "shape is left out.",
                 contextID);
        return false;
    }
    for (int i = 0; i < count; ++i)
        if (!WithinShapeReach(points[i]))
        {
            LogError("Polygon shape reaches farther than 10^6 from its body; the shape is left out.", contextID);
            return false;
        }
    shape.Set(points, count);
    // Set leaves the radius alone, so the skin is written separately.
    shape.m_radius = skinRadius;
    return true;
}

bool SetEdge(b2EdgeShape& shape, const b2Vec2& a, const b2Vec2& b, float skinRadius, int contextID)
{
    // WithinShapeReach would refuse these points too; the separate test gives the error its own
    // wording.
    if (!IsFinite(a) || !IsFinite(b))
    {
        LogError("Edge shape points are not finite; the shape is left out.", contextID);
        return false;
    }
    if (!WithinShapeReach(a) || !WithinShapeReach(b))
    {
        LogError("Edge shape reaches farther than 10^6 from its body; the shape is left out.", contextID);
        return false;
    }
    shape.SetTwoSided(a, b);
    shape.m_radius = skinRadius;
    return true;
}

b2Joint* CreateJoint(b2World& world, const b2JointDef& def, int contextID)
{
    if (world.IsLocked())
    {
        LogError("2D joint cannot be created while the physics world is stepping.", contextID);
        return nullptr;
    }
    if (def.bodyA == nullptr || def.bodyB == nullptr)
    {
        LogError("2D joint needs two bodies; the joint is not created.", contextID);
        return nullptr;
    }
    // The casts below rest on def.type naming the real class of the definition. Each case lists
    // the numbers to check, because the base definition does not have them.
    switch (def.type)
    {
    case e_distanceJoint:
    {
        const auto& d = static_cast<const b2DistanceJointDef&>(def);
        return CreateCheckedJoint(world, d,
                                  IsFinite(d.localAnchorA) && IsFinite(d.localAnchorB) &&
                                      AllFinite({d.length, d.minLength, d.maxLength, d.stiffness, d.damping}),
                                  contextID);
    }
    case e_revoluteJoint:
    {
        const auto& d = static_cast<const b2RevoluteJointDef&>(def);
        return CreateCheckedJoint(
            world, d,
            IsFinite(d.localAnchorA) && IsFinite(d.localAnchorB) &&
                AllFinite({d.referenceAngle, d.lowerAngle, d.upperAngle, d.motorSpeed, d.maxMotorTorque}),
            contextID);
    }
    case e_prismaticJoint:
    {
        const auto& d = static_cast<const b2PrismaticJointDef&>(def);
        return CreateCheckedJoint(world, d,
                                  IsFinite(d.localAnchorA) && IsFinite(d.localAnchorB) &&
                                      IsFinite(d.localAxisA) &&
                                      AllFinite({d.referenceAngle, d.lowerTranslation, d.upperTranslation,
                                                 d.motorSpeed, d.maxMotorForce}),
                                  contextID);
    }
    case e_wheelJoint:
    {
        const auto& d = static_cast<const b2WheelJointDef&>(def);
        return CreateCheckedJoint(world, d,
                                  IsFinite(d.localAnchorA) && IsFinite(d.localAnchorB) &&
                                      IsFinite(d.localAxisA) &&
                                      AllFinite({d.lowerTranslation, d.upperTranslation, d.motorSpeed,
                                                 d.maxMotorTorque, d.stiffness, d.damping}),
                                  contextID);
    }
    default:
        return world.CreateJoint(&def);
    }
}

// Accepts null, which is what CreateJoint returns for a refused joint.
void DestroyJoint(b2World& world, b2Joint* joint)
{
    if (joint == nullptr)
        return;
    if (world.IsLocked())
    {
        // A joint can be asked for twice inside one step (its component, then its body going); Box2D
        // frees it at the first.
        if (!IsJointDestructionPending(joint))
            Defer(
                &world, joint->GetBodyA(), [&world, joint]() { world.DestroyJoint(joint); }, joint);
        return;
    }
    world.DestroyJoint(joint);
}
} // namespace Box2DAdapter
