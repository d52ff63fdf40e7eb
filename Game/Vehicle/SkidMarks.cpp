#include "Game/Vehicle/SkidMarks.h"

#include <cmath>

#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Particles/ParticleSystem.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

SkidMarkSection* SkidMarkSection::New()
{
    return vantor::New<SkidMarkSection>();
}

void SkidMarks::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    maxMarks = 128;
    markWidth = 0.275f;
    groundOffset = 0.04f;
}

void SkidMarks::MakeSections()
{
    sections = SectionArray::New(maxMarks);
    for (int32_t i = 0; i < maxMarks; ++i)
        (*sections)[i] = SkidMarkSection::New();
}

void SkidMarks::Start()
{
    MakeSections();
    Ref<ke::MeshFilter> filter = GetComponent<ke::MeshFilter>();
    if (filter->get_sharedMesh() == nullptr)
    {
        Ref<ke::Mesh> made = vantor::New<ke::Mesh>();
        made->Construct();
        filter->set_sharedMesh(made.Get());
    }
    mesh = filter->get_sharedMesh();
}

int32_t SkidMarks::AddSkidMark(Vector3 position, Vector3 normal, float intensity, int32_t lastIndex)
{
    // 1.
    if (intensity > 1.0f)
        intensity = 1.0f;
    if (intensity < 0.0f)
        return -1;
    // 2.
    Ref<SectionArray> ring = sections;
    if (maxMarks == 0)
        vantor::RaiseIndexOutOfRange();
    current = (*ring)[numMarks % maxMarks];
    Ref<SkidMarkSection> c = current;
    c->pos = Vector3::Add(position, Vector3::MultiplyByScalar(normal, groundOffset));
    c->normal = normal;
    c->intensity = intensity;
    c->lastIndex = lastIndex;
    // 3.
    if (lastIndex != -1)
    {
        previous = (*ring)[lastIndex % maxMarks];
        Ref<SkidMarkSection> p = previous;
        direction = Vector3::Subtract(c->pos, p->pos);
        across = Vector3::NormalizeVector(Vector3::Cross(direction, normal));
        const Vector3 half = Vector3::MultiplyByScalar(across, markWidth * 0.5f);
        c->posLeft = Vector3::Add(c->pos, half);
        c->posRight = Vector3::Subtract(c->pos, half);
        c->tangent = ke::Vector4{across.x, across.y, across.z, 1.0f};
        if (p->lastIndex == -1)
        {
            // The strip's first section: its quad has no length.
            p->tangent = c->tangent;
            p->posLeft = c->posLeft;
            p->posRight = c->posRight;
        }
    }
    // 4.
    numMarks += 1;
    updated = true;
    return numMarks - 1;
}

void SkidMarks::Reset()
{
    numMarks = 0;
    MakeSections();
    Ref<ke::MeshFilter> filter = GetComponent<ke::MeshFilter>();
    oldMesh = filter->get_sharedMesh();
    ke::Object::Destroy(oldMesh.Get());
    // The filter gets a fresh mesh, so that the marks laid after the reset are shown again.
    Ref<ke::Mesh> made = vantor::New<ke::Mesh>();
    made->Construct();
    filter->set_sharedMesh(made.Get());
    mesh = made;
}

void SkidMarks::LateUpdate()
{
    if (!updated)
        return;
    updated = false;
    mesh = GetComponent<ke::MeshFilter>()->get_sharedMesh();
    Ref<ke::Mesh> m = mesh;
    m->Clear();
    Ref<SectionArray> ring = sections;
    const int32_t live = numMarks < maxMarks ? numMarks : maxMarks;
    const int32_t oldest = numMarks - maxMarks;
    int32_t quads = 0;
    for (int32_t i = 0; i < live; ++i)
    {
        Ref<SkidMarkSection> s = (*ring)[i];
        if (s->lastIndex != -1 && s->lastIndex > oldest)
            ++quads;
    }
    vertices = vantor::ArrayOf<Vector3>::New(quads * 4);
    normals = vantor::ArrayOf<Vector3>::New(quads * 4);
    tangents = vantor::ArrayOf<ke::Vector4>::New(quads * 4);
    colours = vantor::ArrayOf<ke::Color>::New(quads * 4);
    uvs = vantor::ArrayOf<ke::Vector2>::New(quads * 4);
    triangleIndices = vantor::ArrayOf<int32_t>::New(quads * 6);
    Ref<vantor::ArrayOf<Vector3>> vs = vertices, ns = normals;
    Ref<vantor::ArrayOf<ke::Vector4>> ts = tangents;
    Ref<vantor::ArrayOf<ke::Color>> cs = colours;
    Ref<vantor::ArrayOf<ke::Vector2>> us = uvs;
    Ref<vantor::ArrayOf<int32_t>> tri = triangleIndices;
    int32_t quad = 0;
    for (int32_t i = 0; i < live; ++i)
    {
        Ref<SkidMarkSection> s = (*ring)[i];
        if (s->lastIndex == -1 || s->lastIndex <= oldest)
            continue;
        Ref<SkidMarkSection> p = (*ring)[s->lastIndex % maxMarks];
        const int32_t v = quad * 4;
        (*vs)[v] = p->posLeft;
        (*vs)[v + 1] = p->posRight;
        (*vs)[v + 2] = s->posLeft;
        (*vs)[v + 3] = s->posRight;
        (*ns)[v] = p->normal;
        (*ns)[v + 1] = p->normal;
        (*ns)[v + 2] = s->normal;
        (*ns)[v + 3] = s->normal;
        (*ts)[v] = p->tangent;
        (*ts)[v + 1] = p->tangent;
        (*ts)[v + 2] = s->tangent;
        (*ts)[v + 3] = s->tangent;
        (*cs)[v] = ke::Color{shade, shade, shade, p->intensity};
        (*cs)[v + 1] = ke::Color{shade, shade, shade, p->intensity};
        (*cs)[v + 2] = ke::Color{shade, shade, shade, s->intensity};
        (*cs)[v + 3] = ke::Color{shade, shade, shade, s->intensity};
        (*us)[v] = ke::Vector2{0.0f, 0.0f};
        (*us)[v + 1] = ke::Vector2{1.0f, 0.0f};
        (*us)[v + 2] = ke::Vector2{0.0f, 1.0f};
        (*us)[v + 3] = ke::Vector2{1.0f, 1.0f};
        const int32_t t = quad * 6;
        (*tri)[t] = v;
        (*tri)[t + 1] = v + 2;
        (*tri)[t + 2] = v + 1;
        (*tri)[t + 3] = v + 2;
        (*tri)[t + 4] = v + 3;
        (*tri)[t + 5] = v + 1;
        ++quad;
    }
    m->set_vertices(vs.Get());
    m->set_normals(ns.Get());
    m->set_tangents(ts.Get());
    m->set_triangles(tri.Get());
    m->set_colors(cs.Get());
    m->set_uv(us.Get());
}

void TyreSmoke::Construct()
{
    ke::ScriptBehaviour::Construct(this);
}

void TyreSmoke::Start()
{
    wheel = GetComponentInSelfOrParents<CarWheel>();
    drivetrain = Ref<ke::Transform>(wheel->GetTransform()->get_parent())->GetComponentInSelfOrChildren<Drivetrain>();
    Ref<ke::ParticleSystem> system = get_particleSystem();
    // A system drawn by no renderer still emits (its particles are read by nothing that draws them).
    Ref<ke::Renderer> renderer = vantor::Cast<ke::Renderer>(system->get_renderer());
    if (renderer)
        renderer->set_enabled(true);
    system->set_emissionRate(0.0f);
    colour.r = 255.0f;
    colour.g = 255.0f;
    colour.b = 255.0f;
}

void TyreSmoke::Update()
{
    const float k = drivetrain->speedKmh;
    Ref<CarWheel> w = wheel;
    const float s = w->skidIntensity;
    Ref<ke::ParticleSystem> system = get_particleSystem();
    // 1.
    const float peakRate = ke::Mathf::Lerp(6.0f, 20.0f, k / 50.0f);
    const float drift = ke::Mathf::Lerp(0.03f, 0.0f, k / 50.0f);
    // 2.
    if (s > 0.5f)
    {
        const float alpha = ke::Mathf::Clamp((s - 0.1f) * 0.4f, 0.0f, 1.0f);
        system->set_emissionRate(ke::Mathf::Lerp(1.0f, peakRate, ke::Mathf::Clamp01(s)));
        colour.a = alpha;
        system->set_startColor(colour);
    }
    else
    {
        system->set_emissionRate(0.0f);
    }
    // 3. At low speed the smoke is pushed back along the wheel.
    if (k <= 50.0f)
    {
        const Vector3 back = Vector3::MultiplyByScalar(Vector3::Negate(w->GetTransform()->GetForwardAxis()), drift);
        Ref<ke::ParticleSystem::ParticleArray> particles =
            ke::ParticleSystem::ParticleArray::New(system->get_particleCount() + 1);
        const int32_t count = system->GetParticles(particles.Get());
        for (int32_t i = 0; i < count; ++i)
        {
            ke::ParticleSystem::Particle& particle = (*particles)[i];
            particle.m_Position = Vector3::Add(particle.m_Position, back);
        }
        system->SetParticles(particles.Get(), count);
    }
}

namespace
{
void SkidMarkSection_ctor(SkidMarkSection*, const Method*) {}
void SkidMarks_ctor(SkidMarks* self, const Method*)
{
    Ref<SkidMarks>(self)->Construct();
}
void SkidMarks_Start(SkidMarks* self, const Method*)
{
    Ref<SkidMarks>(self)->Start();
}
int32_t SkidMarks_AddSkidMark(SkidMarks* self, Vector3 position, Vector3 normal, float intensity, int32_t last,
                              const Method*)
{
    return Ref<SkidMarks>(self)->AddSkidMark(position, normal, intensity, last);
}
void SkidMarks_Reset(SkidMarks* self, const Method*)
{
    Ref<SkidMarks>(self)->Reset();
}
void SkidMarks_LateUpdate(SkidMarks* self, const Method*)
{
    Ref<SkidMarks>(self)->LateUpdate();
}
void TyreSmoke_ctor(TyreSmoke* self, const Method*)
{
    Ref<TyreSmoke>(self)->Construct();
}
void TyreSmoke_Start(TyreSmoke* self, const Method*)
{
    Ref<TyreSmoke>(self)->Start();
}
void TyreSmoke_Update(TyreSmoke* self, const Method*)
{
    Ref<TyreSmoke>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(SkidMarkSection, "", "SkidMarkSection", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(pos, vantor::kFieldPublic)
VANTOR_FIELD(normal, vantor::kFieldPublic)
VANTOR_FIELD(tangent, vantor::kFieldPublic)
VANTOR_FIELD(posLeft, vantor::kFieldPublic)
VANTOR_FIELD(posRight, vantor::kFieldPublic)
VANTOR_FIELD(intensity, vantor::kFieldPublic)
VANTOR_FIELD(lastIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SkidMarkSection_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SkidMarks, "", "SkidMarks", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(maxMarks, vantor::kFieldPublic)
VANTOR_FIELD(markWidth, vantor::kFieldPublic)
VANTOR_FIELD(groundOffset, vantor::kFieldPublic)
VANTOR_FIELD(shade, vantor::kFieldPublic)
VANTOR_FIELD(numMarks, vantor::kFieldPrivate)
VANTOR_FIELD(vertices, vantor::kFieldPrivate)
VANTOR_FIELD(normals, vantor::kFieldPrivate)
VANTOR_FIELD(tangents, vantor::kFieldPrivate)
VANTOR_FIELD(colours, vantor::kFieldPrivate)
VANTOR_FIELD(uvs, vantor::kFieldPrivate)
VANTOR_FIELD(triangleIndices, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(previous, vantor::kFieldPrivate)
VANTOR_FIELD(direction, vantor::kFieldPrivate)
VANTOR_FIELD(across, vantor::kFieldPrivate)
VANTOR_FIELD(mesh, vantor::kFieldPrivate)
VANTOR_FIELD(oldMesh, vantor::kFieldPrivate)
VANTOR_FIELD(sections, vantor::kFieldPrivate)
VANTOR_FIELD(updated, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SkidMarks_ctor)
VANTOR_METHOD("Start", &SkidMarks_Start)
VANTOR_METHOD("AddSkidMark", &SkidMarks_AddSkidMark)
VANTOR_METHOD("Reset", &SkidMarks_Reset)
VANTOR_METHOD("LateUpdate", &SkidMarks_LateUpdate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TyreSmoke, "", "TyreSmoke", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(wheel, vantor::kFieldPublic)
VANTOR_FIELD(colour, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TyreSmoke_ctor)
VANTOR_METHOD("Start", &TyreSmoke_Start)
VANTOR_METHOD("Update", &TyreSmoke_Update)
VANTOR_CLASS_END()
} // namespace game
