/*
 * Keeps the polygon collider's list of paths and fills it from the default square, from a caller's
 * points or from a sprite's outline. The list is the only state, and each fill replaces the points
 * it touches.
 */
#include "Runtime/Graphics/PolygonPaths.h"

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Sprites/Sprite.h"

PolygonPaths::PolygonPaths()
{
    MakeDefault();
}

void PolygonPaths::MakeDefault()
{
    m_Paths.resize(1);
    Path& path = m_Paths[0];
    // resize(1) keeps an existing first path, so its old points have to go before the square is
    // added.
    path.clear();
    path.reserve(4);
    path.push_back(Vector2f(-1.0f, -1.0f));
    path.push_back(Vector2f(-1.0f, 1.0f));
    path.push_back(Vector2f(1.0f, 1.0f));
    path.push_back(Vector2f(1.0f, -1.0f));
}

void PolygonPaths::SetPathCount(int count)
{
    // A negative count is treated as 0; paths below the new count keep their points.
    m_Paths.resize(count > 0 ? size_t(count) : 0u);
}

void PolygonPaths::SetPath(int index, const Vector2f* points, size_t count)
{
    if (index == 0 && m_Paths.empty())
        m_Paths.resize(1);
    if (index < 0 || size_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    m_Paths[size_t(index)].assign(points, points + count);
}

size_t PolygonPaths::GetTotalPointCount() const
{
    size_t total = 0;
    for (const Path& path : m_Paths)
        total += path.size();
    return total;
}

void PolygonPaths::CreateFromSprite(Sprite* sprite, const Vector2f& offset, int alphaTolerance, int holeFlags,
                                    float detail)
{
    m_Paths.clear();
    if (sprite == nullptr)
        return;
    sprite->GenerateOutline(alphaTolerance, holeFlags, m_Paths, 0, detail);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point = Vector2f(point.x + offset.x, point.y + offset.y);
}
