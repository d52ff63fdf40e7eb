/*
 * Keeps up to two physics shapes for a mesh, one convex and one of triangles, and builds them by
 * either of two routes. GetShared cooks a shape on first demand and keeps it. CookOnLoadingThread
 * cooks into streams instead, which OnAfterLoad later turns into shapes and gives back. Release
 * hands shapes and streams to the physics module and clears the pointers; without that module the
 * cooking steps do nothing.
 */
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

void* CollisionMeshCache::GetShared(Object& mesh, bool convex)
{
    void*& entry = convex ? m_Convex : m_Triangle;
    if (entry == nullptr)
    {
        IPhysics* physics = GetIPhysics();
        // Nothing is stored on this path, so a later call tries again.
        if (physics == nullptr)
            return nullptr;
        Matrix4x4f identity;
        identity.SetIdentity();
        entry = physics->CookAndCreateNxMesh(mesh, convex, identity, 0);
    }
    return entry;
}

void CollisionMeshCache::CookOnLoadingThread(Object& mesh, int usageFlags)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if ((usageFlags & kCookTriangleOnLoad) != 0 && m_TriangleStream == nullptr)
        m_TriangleStream = physics->CookMeshToStream(mesh, false);
    if ((usageFlags & kCookConvexOnLoad) != 0 && m_ConvexStream == nullptr)
        m_ConvexStream = physics->CookMeshToStream(mesh, true);
}

void CollisionMeshCache::OnAfterLoad(int mode)
{
    // Setting the lowest mode bit keeps existing shapes from being marked as outdated.
    if (HasEntry() && (mode & 1) == 0)
        m_Dirty = true;
    if ((mode & 2) == 0)
        return;
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    if (m_TriangleStream != nullptr)
    {
        // A shape already made by GetShared is kept. The stream is released and cleared either
        // way, so a second call finds nothing left to convert.
        if (m_Triangle == nullptr)
            m_Triangle = physics->CreateNxMesh(false, *m_TriangleStream);
        physics->ReleaseStream(m_TriangleStream);
        m_TriangleStream = nullptr;
    }
    if (m_ConvexStream != nullptr)
    {
        if (m_Convex == nullptr)
            m_Convex = physics->CreateNxMesh(true, *m_ConvexStream);
        physics->ReleaseStream(m_ConvexStream);
        m_ConvexStream = nullptr;
    }
}

void CollisionMeshCache::Release()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr)
    {
        if (m_Triangle != nullptr)
            physics->ReleaseNxTriangleMesh(m_Triangle);
        if (m_Convex != nullptr)
            physics->ReleaseNxConvexMesh(m_Convex);
        if (m_TriangleStream != nullptr)
            physics->ReleaseStream(m_TriangleStream);
        if (m_ConvexStream != nullptr)
            physics->ReleaseStream(m_ConvexStream);
    }
    m_Triangle = nullptr;
    m_Convex = nullptr;
    m_TriangleStream = nullptr;
    m_ConvexStream = nullptr;
}
