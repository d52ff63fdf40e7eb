// The 2D colliders beside their peers.
// - BoxCollider2D::SetSize on 100 colliders per frame (each on its own body, alternating between two
//   sizes) against destroying and re-making the same 100 fixtures directly in plain Box2D with the same
//   mass data, with a step of no time after each frame on both sides (Box2D pairs new proxies there).
//   Re-creation is the colliders' only update path. The engine side adds the collider-to-body matrix,
//   its own polygon test and the adapter's guard against Box2D's hull assertions (together about an
//   eighth of its time) and the mass rule; goal: within 2x of the direct calls.
// - Tessellation of a 64-point concave polygon into convex pieces of at most 8 vertices against GLU's
//   triangulation alone (same winding, same callbacks doing nothing but collect): the merge into convex
//   pieces should cost less than the tessellation, so the ratio stays below 2.

#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <GL/glu.h>

#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/Tessellation/Tessellator.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/Tests/Physics2DEngineStart.h"

namespace
{
b2Vec2 Place(int index)
{
    return b2Vec2(float(index % 10) * 3.0f, 50.0f + float(index / 10) * 3.0f);
}

void BM_SetSize(benchmark::State& state)
{
    physics2dtest::StartPhysics2DEngineOnce();
    const int count = int(state.range(0));
    std::vector<GameObject*> objects;
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < count; ++i)
    {
        GameObject* object = CreateGameObjectWithComponents("box", "Transform", nullptr);
        object->GetTransform().SetPosition(Vector3f(Place(i).x, Place(i).y, 0.0f));
        EngineString error;
        AddComponent(*object, ClassID::Rigidbody2D, nullptr, &error);
        boxes.push_back(
            static_cast<BoxCollider2D*>(AddComponent(*object, ClassID::BoxCollider2D, nullptr, &error)));
        objects.push_back(object);
    }
    bool wide = false;
    for (auto _ : state)
    {
        wide = !wide;
        const Vector2f size = wide ? Vector2f(1.5f, 1.0f) : Vector2f(1.0f, 1.0f);
        for (BoxCollider2D* box : boxes)
            box->SetSize(size);
        // A step of no time, as the frame's step would: Box2D pairs the new proxies.
        GetPhysics2DWorld()->Step(0.0f, 8, 3);
    }
    for (GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}
BENCHMARK(BM_SetSize)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_RawFixtureRecreate(benchmark::State& state)
{
    const int count = int(state.range(0));
    b2World world(b2Vec2(0.0f, -9.81f));
    std::vector<b2Body*> bodies;
    std::vector<b2Fixture*> fixtures;
    b2FixtureDef def;
    def.density = 1.0f;
    def.friction = 0.4f;
    for (int i = 0; i < count; ++i)
    {
        b2BodyDef bodyDef;
        bodyDef.type = b2_dynamicBody;
        bodyDef.position = Place(i);
        bodies.push_back(world.CreateBody(&bodyDef));
        b2PolygonShape shape;
        shape.SetAsBox(0.5f, 0.5f);
        def.shape = &shape;
        fixtures.push_back(bodies.back()->CreateFixture(&def));
    }
    bool wide = false;
    for (auto _ : state)
    {
        wide = !wide;
        const b2Vec2 corners[4] = {b2Vec2(wide ? -0.75f : -0.5f, -0.5f), b2Vec2(wide ? 0.75f : 0.5f, -0.5f),
                                   b2Vec2(wide ? 0.75f : 0.5f, 0.5f), b2Vec2(wide ? -0.75f : -0.5f, 0.5f)};
        for (int i = 0; i < count; ++i)
        {
            bodies[size_t(i)]->DestroyFixture(fixtures[size_t(i)]);
            b2PolygonShape shape;
            shape.Set(corners, 4);
            def.shape = &shape;
            fixtures[size_t(i)] = bodies[size_t(i)]->CreateFixture(&def);
            b2MassData fixtureMass;
            fixtures[size_t(i)]->GetMassData(&fixtureMass);
            b2MassData rule{1.0f, b2Vec2(0.0f, 0.0f), fixtureMass.I / fixtureMass.mass};
            bodies[size_t(i)]->SetMassData(&rule);
        }
        world.Step(0.0f, 8, 3);
    }
}
BENCHMARK(BM_RawFixtureRecreate)->Arg(100)->Unit(benchmark::kMicrosecond);

// A star-like outline: points alternately on radius 1 and 0.6.
std::vector<float> ConcavePolygon(int count)
{
    std::vector<float> points;
    for (int i = 0; i < count; ++i)
    {
        const float t = 6.2831855f * float(i) / float(count);
        const float r = i % 2 == 0 ? 1.0f : 0.6f;
        points.push_back(r * std::cos(t));
        points.push_back(r * std::sin(t));
    }
    return points;
}

void BM_TessellatePolygon(benchmark::State& state)
{
    const std::vector<float> points = ConcavePolygon(int(state.range(0)));
    int pieces = 0;
    for (auto _ : state)
    {
        Tessellator* tess = tessNewTess();
        tessAddContour(tess, 2, points.data(), 8, int(points.size() / 2));
        tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 2, nullptr);
        pieces = tessGetElementCount(tess);
        benchmark::DoNotOptimize(tessGetElements(tess));
        tessDeleteTess(tess);
    }
    state.counters["pieces"] = double(pieces);
}
BENCHMARK(BM_TessellatePolygon)->Arg(64)->Unit(benchmark::kMicrosecond);

struct GluCollect
{
    std::vector<GLdouble*> corners;
    std::vector<std::vector<GLdouble>> made;
};

void GLAPIENTRY CollectBegin(GLenum, void*) {}
void GLAPIENTRY CollectEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY CollectEnd(void*) {}
void GLAPIENTRY CollectVertex(void* vertex, void* data)
{
    static_cast<GluCollect*>(data)->corners.push_back(static_cast<GLdouble*>(vertex));
}
void GLAPIENTRY CollectCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    auto* collect = static_cast<GluCollect*>(data);
    collect->made.push_back({coords[0], coords[1], coords[2]});
    *out = collect->made.back().data();
}

void BM_GluTriangulate(benchmark::State& state)
{
    const std::vector<float> points = ConcavePolygon(int(state.range(0)));
    int triangles = 0;
    for (auto _ : state)
    {
        // GLU keeps the vertex pointers until the polygon ends: copied into doubles first, as the engine's
        // layer does.
        std::vector<GLdouble> coords;
        coords.reserve(points.size() / 2 * 3);
        for (size_t i = 0; i < points.size(); i += 2)
            coords.insert(coords.end(), {GLdouble(points[i]), GLdouble(points[i + 1]), 0.0});
        GluCollect collect;
        collect.made.reserve(64);
        GLUtesselator* glu = gluNewTess();
        gluTessProperty(glu, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(glu, 0.0, 0.0, 1.0);
        gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&CollectBegin));
        gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&CollectEdgeFlag));
        gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&CollectVertex));
        gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&CollectEnd));
        gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&CollectCombine));
        gluTessBeginPolygon(glu, &collect);
        gluTessBeginContour(glu);
        for (size_t i = 0; i < coords.size(); i += 3)
            gluTessVertex(glu, &coords[i], &coords[i]);
        gluTessEndContour(glu);
        gluTessEndPolygon(glu);
        gluDeleteTess(glu);
        triangles = int(collect.corners.size() / 3);
        benchmark::DoNotOptimize(collect.corners.data());
    }
    state.counters["pieces"] = double(triangles);
}
BENCHMARK(BM_GluTriangulate)->Arg(64)->Unit(benchmark::kMicrosecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_SetSize", "BM_RawFixtureRecreate"},
                                 {"BM_TessellatePolygon", "BM_GluTriangulate"})
