/*
 * Gives the engine's module list the callbacks of the 2D collider classes, each under its own
 * class ID, with the base class registered ahead of the shapes.
 */
#include "Runtime/Physics2D/Collider2DClasses.h"

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"

namespace
{
template <class T> void RegisterShapeClass()
{
    SetModuleClassCallbacks(T::kClassID, ClassCallbacks{&T::RegisterClass, nullptr, nullptr, nullptr});
}
} // namespace

void RegisterCollider2DClasses()
{
    // Message handlers are registered and cleaned up once here, for the base; the shape classes
    // fill only the RegisterClass slot.
    SetModuleClassCallbacks(Collider2D::kClassID,
                            ClassCallbacks{&Collider2D::RegisterClass, &Collider2D::RegisterMessages, nullptr,
                                           &Collider2D::CleanupClass});
    RegisterShapeClass<BoxCollider2D>();
    RegisterShapeClass<CircleCollider2D>();
    RegisterShapeClass<EdgeCollider2D>();
    RegisterShapeClass<PolygonColliderBase2D>();
    RegisterShapeClass<PolygonCollider2D>();
}
