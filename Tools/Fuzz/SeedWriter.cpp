#include "Platform/PhysicsKit/ByteStream.h"
#include "Tools/Fuzz/SeedWriter.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>

#include "Game/GameTexts.h"
#include "Game/Race/ReadDocumentsText.h"
#include "Platform/OcclusionKit/OcclusionSampleScenes.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/SamplePackages.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Shaders/Procedural/ProceduralCacheFile.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/Tests/LightProbeFixture.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/GameObject/Component.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/OpenGLES/ShaderBinaryCacheGLES.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Compute/ComputeShader.h"
#include "Runtime/Graphics/Texture/Tests/ImageFixtureWriters.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/AudioKit/Tests/AudioKitEncoders.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Managed/KavraEngine/Tests/ScriptFieldBytes.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/EngineValueConversions.h"
#include "Runtime/Scripting/Tests/ScriptFieldTestImage.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Tools/Fuzz/FuzzSupport.h"
#include "Tools/Fuzz/ScriptFieldImage.h"
#include "Tools/Fuzz/UiKitRuntime.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/SampleData.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tools/WebContainer/WebContainerBuilder.h"

namespace
{
using Bytes = std::vector<uint8_t>;

class SeedFolder
{
public:
    SeedFolder(const std::string& root, const char* target) : m_Path(root + "/" + target)
    {
        m_Ok = CreateDirectoryRecursive(m_Path.c_str());
        if (!m_Ok)
            std::fprintf(stderr, "could not create %s\n", m_Path.c_str());
    }
    bool Ok() const { return m_Ok; }
    void Add(const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_Path + "/" + name;
        if (!WriteBytesToFile(bytes.data(), int(bytes.size()), path.c_str()))
        {
            std::fprintf(stderr, "could not write %s\n", path.c_str());
            m_Ok = false;
        }
    }

private:
    std::string m_Path;
    bool m_Ok;
};

Bytes ReadFileBytes(const std::string& path)
{
    EngineString text;
    if (!ReadStringFromFile(text, path.c_str()))
        return Bytes();
    return Bytes(text.begin(), text.end());
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// Adds the object to the file with what it hangs on: a component's game object and that game object's
// other components, so that every reference inside the file resolves.
void AddWithOwner(SerializedFileWriter& writer, Object& object, int32_t& nextPathID)
{
    auto* component = dynamic_cast<Component*>(&object);
    GameObject* gameObject =
        component != nullptr ? component->GetGameObjectPtr() : dynamic_cast<GameObject*>(&object);
    if (gameObject == nullptr)
    {
        writer.AddObject(nextPathID++, object);
        return;
    }
    writer.AddObject(nextPathID++, *gameObject);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        writer.AddObject(nextPathID++, gameObject->GetComponentAtIndex(i));
}

// Meshes of the mesh target (FuzzMesh.cpp): a pick byte, then the stored form of a skinned quad with two
// sub-meshes, every channel and a blend shape, raw and at each compression level, and an empty mesh. The
// seed program's engine has no graphics classes (the stored-form seeds index its class list): the mesh
// class is registered here, after every other seed is written.
bool WriteMeshes(const std::string& root)
{
    SeedFolder seeds(root, "mesh");
    if (!Object::IsClassRegistered(ClassID::Mesh))
        Mesh::RegisterClass();
    auto* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName("Seed");
    ByteArray stored(kMemTempAlloc);
    auto add = [&](const std::string& name, uint8_t pick) {
        stored.clear();
        if (WriteObjectToByteArray(*mesh, stored, kTransferNone))
        {
            Bytes seed = {pick};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    add("empty", 0);
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0.5f}, {1, 1, 0}, {-1, 1, 2}};
    mesh->SetVertices(positions, 4);
    const Vector3f normals[4] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.6f, -0.8f}, {1, 0, 0}};
    mesh->SetNormals(normals, 4);
    const Vector4f tangents[4] = {{1, 0, 0, 1}, {0, 1, 0, -1}, {0, 0.6f, 0.8f, 1}, {0.8f, 0, -0.6f, -1}};
    mesh->SetTangents(tangents, 4);
    const Vector2f uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->SetUv(0, uv, 4);
    mesh->SetUv(1, uv, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {1, 2, 3, 4}};
    mesh->SetColors32(colors, 4);
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {0, 2, 3};
    mesh->SetTriangles(first, 3, 0);
    mesh->SetTriangles(second, 3, 1);
    BoneInfluence skin[4];
    skin[1].weight[0] = 0.5f;
    skin[1].weight[1] = 0.5f;
    skin[1].boneIndex[1] = 1;
    for (int k = 0; k < 4; ++k)
        skin[2].weight[k] = 0.25f;
    skin[0].weight[0] = skin[3].weight[0] = 1.0f;
    mesh->SetBoneWeights(skin, 4);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    mesh->SetBindposes(poses, 2);
    BlendShapeData& shapes = mesh->GetBlendShapeDataForWriting();
    BlendShapeVertex delta;
    delta.index = 2;
    delta.vertex = Vector3f(0, 0, 1);
    shapes.vertices.push_back(delta);
    MeshBlendShape shape;
    shape.vertexCount = 1;
    shape.hasNormals = true;
    shapes.shapes.push_back(shape);
    MeshBlendShapeChannel channel;
    channel.name = ConstantString("Bump", kMemString);
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    add("quad-raw", 8);
    add("quad-raw-copy", 9);
    for (int level = 1; level <= 3; ++level)
    {
        mesh->SetMeshCompression(level);
        add("quad-level" + std::to_string(level), uint8_t(8 | (level << 1)));
    }
    mesh->SetMeshCompression(0);
    mesh->SetMeshUsageFlags(6);
    mesh->SetIsReadable(false);
    add("quad-unreadable", 0);
    DestroySingleObject(mesh);
    fuzz::ResetObjects();
    return seeds.Ok();
}

// Particle systems of the particle_system target (FuzzParticleSystem.cpp): a pick byte, then the stored
// form of a default system and of one with every module enabled and values other than the defaults.
// Registered here like the sprite class, after every other seed is written.
bool WriteParticleSystems(const std::string& root)
{
    SeedFolder seeds(root, "particle_system");
    if (!Object::IsClassRegistered(ClassID::ParticleSystem))
        ParticleSystem::RegisterClass();
    auto* system = static_cast<ParticleSystem*>(
        Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    ByteArray stored(kMemTempAlloc);
    auto add = [&](const std::string& name, uint8_t pick) {
        stored.clear();
        if (WriteObjectToByteArray(*system, stored, kTransferNone))
        {
            Bytes seed = {pick};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    add("default", 1);
    add("default-played", 2);
    system->GetSettings().lengthInSec = 2.0f;
    system->GetSettings().randomSeed = 7;
    InitialModule& initial = system->GetInitialModule();
    initial.startLifetime.minMaxState = kMMCTwoCurves;
    initial.startSize.minMaxState = kMMCCurve;
    initial.startColor.minMaxState = kMMGTwoGradients;
    initial.maxNumParticles = 64;
    system->GetEmissionModule().rate.scalar = 30.0f;
    system->GetEmissionModule().burstCount = 2;
    system->GetEmissionModule().burstTimes[1] = 1.0f;
    for (ParticleSystemModule* module :
         {static_cast<ParticleSystemModule*>(&system->GetSizeModule()), static_cast<ParticleSystemModule*>(&system->GetColorModule()),
          static_cast<ParticleSystemModule*>(&system->GetUVModule()), static_cast<ParticleSystemModule*>(&system->GetVelocityModule()),
          static_cast<ParticleSystemModule*>(&system->GetForceModule()), static_cast<ParticleSystemModule*>(&system->GetCollisionModule()),
          static_cast<ParticleSystemModule*>(&system->GetSubModule())})
        module->SetEnabled(true);
    system->GetUVModule().tilesX = 4;
    system->GetUVModule().tilesY = 2;
    add("populated", 1);
    add("populated-stored-only", 0);
    add("populated-played", 3);
    DestroySingleObject(system);

    // Its renderer (pick bit 2): the defaults, and stretched, sorted and limited values.
    if (!Object::IsClassRegistered(ClassID::ParticleSystemRenderer))
        ParticleSystemRenderer::RegisterClass();
    auto* renderer = static_cast<ParticleSystemRenderer*>(
        Object::CreateByClassID(ClassID::ParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    auto addRenderer = [&](const std::string& name)
    {
        stored.clear();
        if (WriteObjectToByteArray(*renderer, stored, kTransferNone))
        {
            Bytes seed = {4};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    addRenderer("renderer-default");
    renderer->SetRenderMode(ParticleSystemRenderer::kStretched);
    renderer->SetSortMode(ParticleSystemRenderer::kSortByDistance);
    renderer->SetMaxParticleSize(0.1f);
    renderer->SetVelocityScale(0.5f);
    renderer->SetCameraVelocityScale(1.0f);
    renderer->SetNormalDirection(0.25f);
    addRenderer("renderer-stretched-sorted");
    renderer->SetRenderMode(ParticleSystemRenderer::kVerticalBillboard);
    renderer->SetSortMode(ParticleSystemRenderer::kSortOldestFirst);
    addRenderer("renderer-vertical-oldest-first");
    DestroySingleObject(renderer);
    fuzz::ResetObjects();
    return seeds.Ok();
}

// The legacy particle components of the legacy_particles target (FuzzLegacyParticles.cpp): the class pick
// (0 ellipsoid, 1 mesh emitter, 2 animator, 3 collider, 4 renderer), the frame pick, then the in-memory
// stored form of each at its defaults and with values other than the defaults. Registered here like the
// particle system class, after every other seed is written.
bool WriteLegacyParticles(const std::string& root)
{
    SeedFolder seeds(root, "legacy_particles");
    if (!Object::IsClassRegistered(ClassID::ParticleEmitter))
        ParticleEmitter::RegisterClass();
    for (auto [classID, registerClass] :
         {std::pair{ClassID::EllipsoidParticleEmitter, &EllipsoidParticleEmitter::RegisterClass},
          std::pair{ClassID::MeshParticleEmitter, &MeshParticleEmitter::RegisterClass},
          std::pair{ClassID::ParticleAnimator, &ParticleAnimator::RegisterClass},
          std::pair{ClassID::WorldParticleCollider, &WorldParticleCollider::RegisterClass},
          std::pair{ClassID::ParticleRenderer, &ParticleRenderer::RegisterClass}})
        if (!Object::IsClassRegistered(classID))
            registerClass();
    ByteArray stored(kMemTempAlloc);
    auto add = [&](Object& object, const std::string& name, uint8_t classPick, uint8_t framePick) {
        stored.clear();
        if (WriteObjectToByteArray(object, stored, kTransferInMemoryCopy))
        {
            Bytes seed = {classPick, framePick};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    auto make = [](int classID) { return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault); };

    auto* ellipsoid = static_cast<EllipsoidParticleEmitter*>(make(ClassID::EllipsoidParticleEmitter));
    add(*ellipsoid, "ellipsoid-default", 0, 3);
    ellipsoid->oneShot = true;
    ellipsoid->minEmission = 20.0f;
    ellipsoid->maxEmission = 40.0f;
    ellipsoid->minEnergy = 0.2f;
    ellipsoid->rndVelocity = Vector3f(1, 2, 3);
    ellipsoid->tangentVelocity = Vector3f(1, 1, 1);
    ellipsoid->rndRotation = true;
    ellipsoid->useWorldSpace = false;
    ellipsoid->minEmitterRange = 0.5f;
    add(*ellipsoid, "ellipsoid-one-shot-local", 0, 3);
    add(*ellipsoid, "ellipsoid-one-shot-stored-only", 0, 0);
    auto* mesh = static_cast<MeshParticleEmitter*>(make(ClassID::MeshParticleEmitter));
    mesh->Reset();
    add(*mesh, "mesh-default", 1, 1);
    mesh->systematic = true;
    mesh->interpolateTriangles = true;
    mesh->minNormalVelocity = -1.0f;
    mesh->maxNormalVelocity = 2.0f;
    add(*mesh, "mesh-systematic", 1, 3);
    auto* animator = static_cast<ParticleAnimator*>(make(ClassID::ParticleAnimator));
    add(*animator, "animator-default", 2, 3);
    animator->SetDamping(0.5f);
    animator->sizeGrow = -0.5f;
    animator->force = Vector3f(0, -9.8f, 0);
    animator->rndForce = Vector3f(1, 1, 1);
    animator->worldRotationAxis = Vector3f(0, 1, 0);
    animator->SetAutodestruct(true);
    add(*animator, "animator-forces-autodestruct", 2, 3);
    auto* collider = static_cast<WorldParticleCollider*>(make(ClassID::WorldParticleCollider));
    collider->Reset();
    add(*collider, "collider-default", 3, 1);
    collider->sendCollisionMessage = true;
    collider->minKillVelocity = 0.1f;
    collider->collisionEnergyLoss = 0.5f;
    collider->collidesWith.m_Bits = 0x5u;
    add(*collider, "collider-messages", 3, 1);
    auto* renderer = static_cast<ParticleRenderer*>(make(ClassID::ParticleRenderer));
    renderer->Reset();
    add(*renderer, "renderer-default", 4, 3);
    for (int mode : {1, 2, 3, 4, 5})
    {
        renderer->stretchParticles = mode;
        renderer->xTile = renderer->yTile = 2;
        renderer->velocityScale = 0.5f;
        renderer->cameraVelocityScale = 0.25f;
        add(*renderer, "renderer-mode-" + std::to_string(mode), 4, 3);
    }
    for (Object* object : std::initializer_list<Object*>{ellipsoid, mesh, animator, collider, renderer})
        DestroySingleObject(object);
    fuzz::ResetObjects();
    return seeds.Ok();
}

// Sprites of the sprite target (FuzzSprite.cpp): a pick byte, then the stored form of an empty sprite and
// of a quad sprite with trimmed texels, a border and UVs from its transform. Registered here like the mesh
// class, after every other seed is written.
bool WriteSprites(const std::string& root)
{
    SeedFolder seeds(root, "sprite");
    if (!Object::IsClassRegistered(ClassID::Sprite))
        Sprite::RegisterClass();
    auto* sprite =
        static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    sprite->SetName("Seed");
    ByteArray stored(kMemTempAlloc);
    auto add = [&](const std::string& name, uint8_t pick) {
        stored.clear();
        if (WriteObjectToByteArray(*sprite, stored, kTransferNone))
        {
            Bytes seed = {pick};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    add("empty", 1);
    sprite->SetRect(Rectf{4, 8, 32, 16});
    sprite->SetOffset(Vector2f(1, -2));
    sprite->SetBorder(Vector4f(2, 2, 3, 3));
    sprite->SetPixelsToUnits(16.0f);
    sprite->SetExtrude(1);
    SpriteRenderData& rd = sprite->GetRenderDataForWriting();
    const float corners[4][2] = {{-1, -0.5f}, {1, -0.5f}, {1, 0.5f}, {-1, 0.5f}};
    for (const auto& corner : corners)
    {
        SpriteVertex v;
        v.position = Vector3f(corner[0], corner[1], 0);
        v.uv = Vector2f(0, 0);
        rd.vertices.push_back(v);
    }
    rd.indices = {0, 1, 2, 0, 2, 3};
    rd.textureRect = Rectf{5, 8, 30, 16};
    rd.textureRectOffset = Vector2f(1, 0);
    rd.settingsRaw = kSpriteUVFromTransform;
    rd.uvTransform = Vector4f(16, 20, 16, 16);
    add("quad", 1);
    add("quad-stored-only", 0);
    rd.indices.push_back(1); // a partial triangle: still read
    add("quad-odd-indices", 1);
    DestroySingleObject(sprite);
    fuzz::ResetObjects();
    return seeds.Ok();
}

// Font files of the font target (FuzzFont.cpp): DejaVu Sans whole, cut short and cut to its header, an
// empty file, a collection header that claims 2^31 faces, and bytes that are no font.
bool WriteFontFiles(const std::string& root)
{
    SeedFolder seeds(root, "font");
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    const Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!face.empty())
    {
        seeds.Add("dejavu-sans", face);
        seeds.Add("dejavu-sans-half", Bytes(face.begin(), face.begin() + ptrdiff_t(face.size() / 2)));
        seeds.Add("dejavu-sans-header", Bytes(face.begin(), face.begin() + ptrdiff_t(std::min<size_t>(face.size(), 268))));
    }
    seeds.Add("empty", Bytes());
    seeds.Add("collection-of-2-31-faces", Bytes{'t', 't', 'c', 'f', 0, 1, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 16});
    Bytes noise;
    uint32_t state = 12345;
    for (int i = 0; i < 512; ++i)
    {
        state = state * 1103515245u + 12345u;
        noise.push_back(uint8_t(state >> 24));
    }
    seeds.Add("noise", noise);
    return seeds.Ok();
}

// Texts of the rich-text target (FuzzRichText.cpp): a settings block (count, flags, size, tab size, then
// picks of maximum width, maximum height, line spacing and scale) and UTF-16 units, little-endian.
bool WriteRichTextSeeds(const std::string& root)
{
    SeedFolder seeds(root, "rich_text");
    const auto add = [&](const char* name, std::vector<uint8_t> settings, const std::u16string& text)
    {
        Bytes bytes;
        bytes.push_back(uint8_t(settings.size()));
        bytes.insert(bytes.end(), settings.begin(), settings.end());
        for (char16_t unit : text)
        {
            bytes.push_back(uint8_t(unit & 0xFF));
            bytes.push_back(uint8_t(unit >> 8));
        }
        seeds.Add(name, bytes);
    };
    add("plain", {0, 0, 4, 0, 5, 0, 0}, u"Kavra racing\tlap 1\nbest AV To");
    add("tags", {1, 0, 4, 5, 5, 0, 0},
        u"<b>bold</b> <i>it</i> <color=#ff000080>red</color> <size=30>big</size> <material=2>m</material>");
    add("quad", {1, 20, 4, 6, 5, 0, 0}, u"a<quad material=1 size=20 x=0.5 y=0 width=0.5 height=0.5>b");
    add("wrapped-centred", {1 | 2 | (1 << 3), 0, 4, 5, 5, 0, 0},
        u"A line of text that wraps at forty pixels, centred and snapped.");
    add("right-overflow", {1 | 4 | (2 << 3), 24, 2, 10, 0, 0, 0}, u"one\ntwo\nthree\nfour\nfive six seven");
    add("bitmap-only", {1 | 0x20, 0, 4, 0, 5, 0, 0}, u"AVATAR To <b>x</b>");
    return seeds.Ok();
}

// Texts of the text generator target (FuzzTextGenerator.cpp): a settings block (count, flags, font size,
// minimum and maximum size, style, anchor, then picks of the extents, the pivot, the scale factor and the
// line spacing) and UTF-8 bytes.
bool WriteTextGeneratorSeeds(const std::string& root)
{
    SeedFolder seeds(root, "text_generator");
    const auto add = [&](const char* name, std::vector<uint8_t> settings, const std::string& text)
    {
        Bytes bytes;
        bytes.push_back(uint8_t(settings.size()));
        bytes.insert(bytes.end(), settings.begin(), settings.end());
        bytes.insert(bytes.end(), text.begin(), text.end());
        seeds.Add(name, bytes);
    };
    // Picks: extents + 6 (0 gives 200, 1 gives 1e30), pivot + 4 (0 gives 0.5), scale and spacing + 3 (0: 1).
    add("label", {0, 16, 10, 40, 0, 4, 0, 0, 0, 0, 0, 0}, "Lap 3 of 5 \xC3\xA9t\xC3\xA9 best 1:23.456");
    add("best-fit", {2, 30, 10, 40, 0, 0, 0, 11, 0, 0, 0, 0}, "ab\ncd\nef\ngh\nij kl mn op");
    add("rich-overflow", {1 | 4 | 16 | 32, 16, 10, 40, 1, 8, 0, 0, 0, 0, 0, 0},
        "<b>bold</b> <size=30>big</size> <color=red>red</color> runs past the rectangle");
    add("bitmap-scaled", {0x80 | 2, 12, 8, 20, 0, 7, 5, 5, 0, 0, 7, 0}, "AVATAR To W W W");
    add("no-font", {0x40, 16, 10, 40, 0, 0, 0, 0, 0, 0, 0, 0}, "nothing");
    return seeds.Ok();
}

// Clips of the animation clip target (FuzzAnimationClip.cpp): a pick byte (1: write, read and write again),
// then the stored form of an empty clip, of the sample bundle's clip plain and compressed, of an animator
// clip whose muscle clip holds streamed words, dense samples, constants and value constants, and of a
// legacy Animation component (pick 3).
bool WriteAnimationClips(const std::string& root)
{
    SeedFolder seeds(root, "animation_clip");
    if (!Object::IsClassRegistered(ClassID::AnimationClip))
        AnimationClip::RegisterClass();
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    ByteArray stored(kMemTempAlloc);
    auto add = [&](const std::string& name, uint8_t pick) {
        stored.clear();
        if (WriteObjectToByteArray(*clip, stored, kTransferNone))
        {
            Bytes seed = {pick};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    add("empty", 1);
    sampledata::FillSampleAnimationClip(*clip);
    PPtrCurve sprites;
    sprites.attribute = "m_Sprite";
    sprites.classID = ClassID::SpriteRenderer;
    sprites.curve.push_back(PPtrKeyframe{0.0f, {}});
    sprites.curve.push_back(PPtrKeyframe{1.0f, {}});
    clip->GetPPtrCurves().push_back(sprites);
    add("sample", 1);
    clip->SetCompressed(true);
    add("sample-compressed", 1);
    clip->SetCompressed(false);
    clip->SetAnimationType(AnimationClip::kGeneric);
    motorig::memory::ChainedAllocator& allocator = clip->GetAllocator();
    motorig::ClipMuscleConstant* muscle = clip->GetMuscleClip();
    motorig::Clip* data = muscle->m_Clip.Get();
    auto* words = static_cast<uint32_t*>(allocator.Allocate(4 * 4, 4));
    for (uint32_t i = 0; i < 4; ++i)
        words[i] = 0x01000000u * i + 3u;
    data->m_StreamedClip.dataSize = 4;
    data->m_StreamedClip.data.Set(words);
    data->m_StreamedClip.curveCount = 2;
    auto* samples = static_cast<float*>(allocator.Allocate(6 * 4, 4));
    for (int i = 0; i < 6; ++i)
        samples[i] = 0.25f * float(i);
    data->m_DenseClip.m_FrameCount = 3;
    data->m_DenseClip.m_CurveCount = 2;
    data->m_DenseClip.m_SampleRate = 30.0f;
    data->m_DenseClip.m_SampleArraySize = 6;
    data->m_DenseClip.m_SampleArray.Set(samples);
    motorig::ValueArrayConstant* binding = data->m_Binding.Get();
    binding->m_ValueArray.Set(motorig::ConstructValueConstants(allocator, 3, 4));
    binding->m_Count = 3;
    muscle->m_StopTime = 2.0f;
    muscle->m_IndexArray[0] = 0;
    clip->SetMuscleClipSize(4096);
    GenericBinding generic;
    generic.path = 0x2144DF1C;
    generic.classID = ClassID::Transform;
    generic.customType = 4;
    clip->GetBindingConstant().genericBindings.push_back(generic);
    add("animator", 1);
    add("animator-read-only", 0);
    // The legacy component (pick bit 1): listing the clip twice, culling 3, which reads as 1.
    if (!Object::IsClassRegistered(ClassID::Animation))
        Animation::RegisterClass();
    auto* animation = static_cast<Animation*>(
        Object::CreateByClassID(ClassID::Animation, 0, kMemBaseObject, kCreateObjectDefault));
    animation->SetDefaultClip(clip);
    animation->GetClipList().push_back(PPtr<AnimationClip>(clip));
    animation->GetClipList().push_back(PPtr<AnimationClip>(clip));
    animation->SetWrapMode(2);
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(3);
    stored.clear();
    if (WriteObjectToByteArray(*animation, stored, kTransferNone))
    {
        Bytes seed = {3};
        seed.insert(seed.end(), stored.begin(), stored.end());
        seeds.Add("component", seed);
    }
    DestroySingleObject(animation);
    DestroySingleObject(clip);
    fuzz::ResetObjects();
    return seeds.Ok();
}

// Compute shaders of the compute shader target (FuzzComputeShader.cpp): a pick byte (1: make the device
// objects), then the stored form of a shader without kernels, of two kernels sharing two constant buffers
// (one kernel naming a buffer that does not exist), and of a kernel with 16 textures, the most that fit.
bool WriteComputeShaders(const std::string& root)
{
    SeedFolder seeds(root, "compute_shader");
    auto* shader = static_cast<ComputeShader*>(
        Object::CreateByClassID(ClassID::ComputeShader, 0, kMemBaseObject, kCreateObjectDefault));
    if (shader == nullptr)
        return false;
    shader->SetName("Seed");
    ByteArray stored(kMemTempAlloc);
    auto add = [&](const std::string& name, uint8_t pick) {
        stored.clear();
        if (WriteObjectToByteArray(*shader, stored, kTransferNone))
        {
            Bytes seed = {pick};
            seed.insert(seed.end(), stored.begin(), stored.end());
            seeds.Add(name, seed);
        }
    };
    auto named = [](const char* text) {
        FastPropertyName name;
        name.index = ShaderPropertyName::Init(text);
        return name;
    };
    add("no-kernels", 1);

    ComputeShaderCB globals;
    globals.name = named("Globals");
    globals.byteSize = 16;
    ComputeShaderCB params;
    params.name = named("Params");
    params.byteSize = 32;
    ComputeShaderParam scale;
    scale.name = named("_Scale");
    scale.offset = 4;
    scale.rowCount = 1;
    scale.colCount = 4;
    params.params = {scale};
    shader->GetConstantBuffers() = {globals, params};
    ComputeShaderKernel blur;
    blur.name = named("CSBlur");
    blur.cbs = {ComputeShaderResource{named("Params"), 1}, ComputeShaderResource{named("Missing"), 2}};
    blur.textures = {ComputeShaderResource{named("_Source"), 0}};
    blur.builtinSamplers = {ComputeShaderBuiltinSampler{3, 1}};
    blur.inBuffers = {ComputeShaderResource{named("_In"), 2}};
    blur.outBuffers = {ComputeShaderResource{named("_Out"), 0}};
    blur.code = {0x44, 0x58, 0x42, 0x43, 1, 2, 3};
    ComputeShaderKernel clear;
    clear.name = named("CSClear");
    clear.cbs = {ComputeShaderResource{named("Globals"), 0}};
    shader->GetKernels() = {blur, clear};
    add("two-kernels", 1);
    add("two-kernels-stored-only", 0);

    ComputeShaderKernel wide;
    wide.name = named("CSWide");
    wide.textures.assign(16, ComputeShaderResource{named("_Tex"), 3});
    shader->GetKernels() = {wide};
    shader->GetConstantBuffers().clear();
    add("sixteen-textures", 1);
    DestroySingleObject(shader);
    fuzz::ResetObjects();
    return seeds.Ok();
}

bool WriteStoredFormsAndFiles(const std::string& root)
{
    SeedFolder forms(root, "stored_form");
    SeedFolder files(root, "serialized_file");
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID::Object, classIDs, true);
    SerializedFileWriter everything;
    int32_t everythingPathID = 1;
    std::vector<Object*> made;
    for (size_t index = 0; index < classIDs.size(); ++index)
    {
        Object* object = enginesetup::MakeInstance(classIDs[index], "Seed");
        if (object == nullptr)
            continue;
        made.push_back(object);
        const std::string name = Object::ClassIDToString(classIDs[index]);
        ByteArray stored(kMemTempAlloc);
        if (WriteObjectToByteArray(*object, stored, kTransferNone))
        {
            // The target picks the class by the first two bytes: its class ID, little-endian.
            const int classID = classIDs[index];
            Bytes seed = {uint8_t(classID & 0xFF), uint8_t((classID >> 8) & 0xFF)};
            seed.insert(seed.end(), stored.begin(), stored.end());
            forms.Add(name, seed);
        }
        SerializedFileWriter single;
        int32_t pathID = 1;
        AddWithOwner(single, *object, pathID);
        files.Add(name, single.WriteToBytes());
        AddWithOwner(everything, *object, everythingPathID);
    }
    files.Add("everything", everything.WriteToBytes());
    // The older layouts: metadata at the end, and 8-byte path IDs.
    SerializedFileWriter::Layout old;
    old.version = 8;
    SerializedFileWriter oldFile(old);
    int32_t pathID = 1;
    if (!made.empty())
        AddWithOwner(oldFile, *made.front(), pathID);
    files.Add("version8", oldFile.WriteToBytes());
    SerializedFileWriter::Layout wide;
    wide.bigPathIDs = true;
    SerializedFileWriter wideFile(wide);
    pathID = 1;
    if (!made.empty())
        AddWithOwner(wideFile, *made.front(), pathID);
    files.Add("big-path-ids", wideFile.WriteToBytes());
    files.Add("empty", SerializedFileWriter().WriteToBytes());
    fuzz::ResetObjects();
    return forms.Ok() && files.Ok();
}

uint32_t ReadBigEndian32(const Bytes& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

// Each sample file as written, cut where its object data begins (a table of objects with no bytes
// behind it), and cut in the middle of its object data.
bool WriteSampleFiles(const std::string& root, const std::string& sampleData)
{
    SeedFolder files(root, "serialized_file");
    // The levels (with their cameras, lights, meshes, materials and shaders) are also the scene_render
    // target's seeds (FuzzSceneRender.cpp).
    SeedFolder levels(root, "scene_render");
    for (const std::string& name : sampledata::SampleFileNames())
    {
        const Bytes bytes = ReadFileBytes(sampleData + "/" + name);
        if (bytes.empty())
        {
            std::fprintf(stderr, "could not read %s/%s\n", sampleData.c_str(), name.c_str());
            return false;
        }
        std::string seedName = "sample-" + name;
        for (char& c : seedName)
            if (c == ' ')
                c = '-';
        files.Add(seedName, bytes);
        if (name == "mainData" || name == "level0")
            levels.Add(seedName, bytes);
        // Header: metadata size, file size, format version, data offset (big-endian).
        const size_t dataOffset = bytes.size() >= 16 ? ReadBigEndian32(bytes, 12) : 0;
        if (dataOffset == 0 || dataOffset >= bytes.size())
            continue;
        files.Add(seedName + "-no-object-data", Bytes(bytes.begin(), bytes.begin() + long(dataOffset)));
        const size_t middle = dataOffset + (bytes.size() - dataOffset) / 2;
        files.Add(seedName + "-half-object-data", Bytes(bytes.begin(), bytes.begin() + long(middle)));
    }
    return files.Ok() && levels.Ok();
}

bool WriteContainers(const std::string& root)
{
    using namespace webcontainer;
    SeedFolder seeds(root, "web_container");
    SerializedFileWriter empty;
    const Bytes one = BuildPayload({{"CAB-one", empty.WriteToBytes()}});
    const Bytes two = BuildPayload({{"first", Text("first file")}, {"second", Bytes(300, 'x')}});
    const Bytes none = BuildPayload({});
    for (bool compressed : {true, false})
    {
        const std::string kind = compressed ? "compressed" : "raw";
        for (uint32_t version : {1u, 2u, 3u})
        {
            ContainerOptions options;
            options.compressed = compressed;
            options.formatVersion = version;
            seeds.Add(kind + "-v" + std::to_string(version), BuildContainer(one, options));
        }
        ContainerOptions levels;
        levels.compressed = compressed;
        levels.levelsRequired = 2;
        levels.levelEnds = {uint32_t(two.size() / 2), uint32_t(two.size())};
        seeds.Add(kind + "-two-levels", BuildContainer(two, levels));
        ContainerOptions plain;
        plain.compressed = compressed;
        seeds.Add(kind + "-no-files", BuildContainer(none, plain));
    }
    return seeds.Ok();
}

bool WritePreferences(const std::string& root, const std::string& scratch)
{
    SeedFolder seeds(root, "preferences");
    const std::string path = scratch + "/preferences.bin";
    PlayerPrefs::SetStorePath(path.c_str());
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Sync();
    seeds.Add("empty", ReadFileBytes(path));
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::SetFloat("volume", 0.75f);
    PlayerPrefs::SetString("player", "Ann");
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Sync();
    seeds.Add("three-kinds", ReadFileBytes(path));
    PlayerPrefs::SetStorePath("");
    return seeds.Ok();
}

bool WriteCacheInfo(const std::string& root, const std::string& scratch)
{
    SeedFolder seeds(root, "cache_info");
    // The cache's own info: expiration, version 1, oldest entry's last use.
    Bytes cache = {0};
    const Bytes cacheText = Text("2147483647\n1\n1700000000\n");
    cache.insert(cache.end(), cacheText.begin(), cacheText.end());
    seeds.Add("cache", cache);
    Bytes entry = {1};
    if (WriteCacheEntryInfo(scratch.c_str(), {"CAB-one", "CAB-two"}, 1700000000) == 0)
        return false;
    const Bytes entryText = ReadFileBytes(scratch + "/__info");
    entry.insert(entry.end(), entryText.begin(), entryText.end());
    seeds.Add("entry", entry);
    return seeds.Ok();
}

// Program binary cache files (the target's first byte: 0 checks against the fixed sources' digest, 1
// against the file's own claim): a whole file as the cache writes it, and its damaged forms.
bool WriteShaderBinaryCache(const std::string& root)
{
    SeedFolder seeds(root, "shader_binary_cache");
    const ShaderBinaryDigest digest = ComputeShaderBinaryDigest("vertex", "fragment");
    Bytes whole = {0, 0x40, 0x87, 0, 0};
    for (int i = 0; i < 64; ++i)
        whole.push_back(static_cast<uint8_t>(i * 37));
    whole.insert(whole.end(), digest.bytes, digest.bytes + sizeof(digest.bytes));
    seeds.Add("whole", whole);
    Bytes own = whole;
    own[0] = 1;
    seeds.Add("own-digest", own);
    seeds.Add("format-and-digest-only", Bytes{1, 0x40, 0x87, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    seeds.Add("truncated", Bytes(whole.begin(), whole.begin() + 20));
    seeds.Add("empty", Bytes{0});
    return seeds.Ok();
}

bool WriteMetadata(const std::string& root, const std::string& scratch)
{
    SeedFolder seeds(root, "metadata");
    const std::string path = scratch + "/global-metadata.dat";
    if (!vantor::WriteGlobalMetadata(path.c_str()))
        return false;
    seeds.Add("global-metadata.dat", ReadFileBytes(path));
    return seeds.Ok();
}
// 2D scenes -------------------------------------------------------------------------------------------

template <class T> T* AddTo(GameObject& gameObject)
{
    EngineString error;
    return static_cast<T*>(AddComponent(gameObject, T::kClassID, nullptr, &error));
}

GameObject& MakeSceneObject(const char* name, const Vector3f& position)
{
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObject->GetTransform().SetPosition(position);
    return *gameObject;
}

// Rewrites a float of the object's stored form (offset after the stored base fields the caller knows)
// and reads the form back: stored values no setter accepts.
template <class T> void PatchStored(Object& object, size_t offset, T value)
{
    ByteArray stored(kMemTempAlloc);
    if (!WriteObjectToByteArray(object, stored, kTransferNone) || offset + sizeof(T) > stored.size())
        return;
    std::memcpy(stored.data() + offset, &value, sizeof(T));
    ReadObjectFromByteArray(object, stored, kTransferNone);
}

Bytes SceneFile(const std::vector<GameObject*>& roots, Object* extra = nullptr)
{
    SerializedFileWriter writer;
    int32_t pathID = 1;
    for (GameObject* root : roots)
        AddWithOwner(writer, *root, pathID);
    if (extra != nullptr)
        writer.AddObject(pathID++, *extra);
    return writer.WriteToBytes();
}

// Stored offsets: a component's m_GameObject takes 8 bytes before the Rigidbody2D's m_Mass; the settings
// start with m_Gravity, then the material (8 bytes), then the two iteration counts.
constexpr size_t kStoredMass = 8;
constexpr size_t kStoredGravity = 0;
constexpr size_t kStoredVelocityIterations = 16;
constexpr size_t kStoredPositionIterations = 20;

bool WriteScenes(const std::string& root)
{
    SeedFolder seeds(root, "scene");
    SeedFolder regressions(root, "scene");
    {
        GameObject& ground = MakeSceneObject("ground", Vector3f(0.0f, -0.5f, 0.0f));
        AddTo<BoxCollider2D>(ground)->SetSize(Vector2f(20.0f, 1.0f));
        GameObject& crate = MakeSceneObject("crate", Vector3f(0.0f, 0.6f, 0.0f));
        auto* crateBody = AddTo<Rigidbody2D>(crate);
        AddTo<BoxCollider2D>(crate);
        GameObject& ball = MakeSceneObject("ball", Vector3f(1.0f, 2.0f, 0.0f));
        AddTo<Rigidbody2D>(ball);
        AddTo<CircleCollider2D>(ball)->SetRadius(0.25f);
        if (auto* hinge = AddTo<HingeJoint2D>(ball))
            hinge->SetConnectedRigidBody(crateBody);
        GameObject& wedge = MakeSceneObject("wedge", Vector3f(-3.0f, 1.0f, 0.0f));
        AddTo<Rigidbody2D>(wedge);
        AddTo<PolygonCollider2D>(wedge);
        if (auto* spring = AddTo<SpringJoint2D>(wedge))
            spring->SetConnectedRigidBody(crateBody);
        GameObject& ramp = MakeSceneObject("ramp", Vector3f(4.0f, 0.0f, 0.0f));
        const Vector2f points[] = {Vector2f(-1.0f, 0.0f), Vector2f(0.0f, 0.5f), Vector2f(1.0f, 1.5f)};
        AddTo<EdgeCollider2D>(ramp)->SetPoints(points, 3);
        GameObject& child = MakeSceneObject("child", Vector3f(0.5f, 1.0f, 0.0f));
        child.GetTransform().SetParent(&crate.GetTransform());
        AddTo<CircleCollider2D>(child)->SetIsTrigger(true);
        seeds.Add("bodies-colliders-joints", SceneFile({&ground, &crate, &ball, &wedge, &ramp}));
        fuzz::ResetObjects();
    }
    {
        // A text mesh: plain, with sizes that are no numbers, and with a text of a mebibyte.
        GameObject& title = MakeSceneObject("title", Vector3f(0.0f, 1.0f, 0.0f));
        if (auto* text = AddTo<TextMesh>(title))
        {
            text->m_Text = "Kavra <b>GP</b>\n<size=30>lap</size>\t1";
            text->m_Anchor = 4;
            seeds.Add("text-mesh", SceneFile({&title}));
            const float nan = std::numeric_limits<float>::quiet_NaN();
            text->m_CharacterSize = nan;
            text->m_LineSpacing = nan;
            text->m_TabSize = nan;
            text->m_OffsetZ = nan;
            text->m_FontSize = -2147483647 - 1;
            regressions.Add("regression-text-mesh-nan-sizes", SceneFile({&title}));
            text->m_CharacterSize = 1.0f;
            text->m_Text = std::string(size_t(1) << 20, 'x');
            regressions.Add("regression-text-mesh-1mib-text", SceneFile({&title}));
        }
        fuzz::ResetObjects();
    }
    {
        // A rect-transform hierarchy: a screen-sized panel, a stretched child and an anchored grandchild;
        // then the same with stored fields that are no numbers and a pivot of 1e30.
        GameObject* panel = CreateGameObjectWithComponents("panel", "RectTransform", nullptr);
        GameObject* band = CreateGameObjectWithComponents("band", "RectTransform", nullptr);
        GameObject* button = CreateGameObjectWithComponents("button", "RectTransform", nullptr);
        auto* panelRect = static_cast<UI::RectTransform*>(&panel->GetTransform());
        auto* bandRect = static_cast<UI::RectTransform*>(&band->GetTransform());
        auto* buttonRect = static_cast<UI::RectTransform*>(&button->GetTransform());
        bandRect->SetParent(panelRect, 0);
        buttonRect->SetParent(bandRect, 0);
        panelRect->SetSizeDelta(Vector2f(1024.0f, 768.0f));
        bandRect->SetAnchorMin(Vector2f(0.0f, 0.25f));
        bandRect->SetAnchorMax(Vector2f(1.0f, 0.75f));
        bandRect->SetSizeDelta(Vector2f(-20.0f, 0.0f));
        buttonRect->SetAnchoredPosition(Vector2f(12.0f, -4.0f));
        seeds.Add("rect-transforms", SceneFile({panel, band, button}));
        // The ten floats end the stored form: anchor min, anchor max, anchored position, size delta, pivot.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        ByteArray stored(kMemTempAlloc);
        if (WriteObjectToByteArray(*bandRect, stored, kTransferNone) && stored.size() >= 40)
        {
            const size_t fields = stored.size() - 40;
            PatchStored(*bandRect, fields + 0, nan);
            PatchStored(*bandRect, fields + 12, inf);
            PatchStored(*bandRect, fields + 24, -inf);
            PatchStored(*buttonRect, fields + 32, 1e30f);
            PatchStored(*buttonRect, fields + 28, nan);
            regressions.Add("regression-rect-transform-non-finite", SceneFile({panel, band, button}));
        }
        fuzz::ResetObjects();
    }
    {
        // A canvas with a group, a mask and an element (renderers store nothing: gathering and batching run
        // on what the components make), a nested camera-mode canvas without a camera; then stored values a
        // setter would refuse: scale-free plane distances, sorting order extremes, a group alpha of NaN.
        GameObject* root = CreateGameObjectWithComponents("canvas", "RectTransform", "Canvas", "CanvasGroup", nullptr);
        GameObject* mask = CreateGameObjectWithComponents("mask", "RectTransform", "CanvasRenderer", nullptr);
        GameObject* image = CreateGameObjectWithComponents("image", "RectTransform", "CanvasRenderer", nullptr);
        GameObject* inner = CreateGameObjectWithComponents("inner", "RectTransform", "Canvas", nullptr);
        mask->GetTransform().SetParent(&root->GetTransform(), 0);
        image->GetTransform().SetParent(&mask->GetTransform(), 0);
        inner->GetTransform().SetParent(&root->GetTransform(), 0);
        auto* canvas = static_cast<UI::Canvas*>(root->FindComponentExactClass(ClassID::Canvas));
        auto* group = static_cast<UI::CanvasGroup*>(root->FindComponentExactClass(ClassID::CanvasGroup));
        auto* nested = static_cast<UI::Canvas*>(inner->FindComponentExactClass(ClassID::Canvas));
        canvas->m_RenderMode = UI::kRenderModeOverlay;
        nested->m_RenderMode = UI::kRenderModeCamera;
        nested->m_OverrideSorting = true;
        group->m_Alpha = 0.5f;
        seeds.Add("canvas", SceneFile({root, mask, image, inner}));
        canvas->m_PlaneDistance = std::numeric_limits<float>::quiet_NaN();
        canvas->m_SortingOrder = -32768;
        nested->m_PlaneDistance = -1.0f;
        nested->m_SortingOrder = 32767;
        nested->m_RenderMode = 1000;
        group->m_Alpha = std::numeric_limits<float>::quiet_NaN();
        regressions.Add("regression-canvas-non-finite", SceneFile({root, mask, image, inner}));
        fuzz::ResetObjects();
    }
    {
        // The legacy GUI: a camera's GUI layer, a text and a nine-slice texture; then with fields that are
        // no numbers (positions, offsets, sizes, colours, insets) and borders past any texture.
        GameObject& eye = MakeSceneObject("eye", Vector3f(0.0f, 0.0f, -10.0f));
        AddTo<Camera>(eye);
        AddTo<GUILayer>(eye);
        GameObject& label = MakeSceneObject("label", Vector3f(0.1f, 0.9f, 0.0f));
        GameObject& frame = MakeSceneObject("frame", Vector3f(0.5f, 0.5f, 1.0f));
        auto* text = AddTo<GUIText>(label);
        auto* texture = AddTo<GUITexture>(frame);
        if (text != nullptr && texture != nullptr)
        {
            text->m_Text = "Lap <b>1</b>";
            texture->m_PixelInset = Rectf{-32.0f, -32.0f, 64.0f, 64.0f};
            texture->m_LeftBorder = texture->m_RightBorder = texture->m_TopBorder = texture->m_BottomBorder = 8;
            seeds.Add("gui-elements", SceneFile({&eye, &label, &frame}));
            const float nan = std::numeric_limits<float>::quiet_NaN();
            const float inf = std::numeric_limits<float>::infinity();
            label.GetTransform().SetPosition(Vector3f(nan, inf, 0.0f));
            text->m_PixelOffset = Vector2f(nan, -inf);
            text->m_LineSpacing = nan;
            text->m_TabSize = inf;
            text->m_FontSize = -2147483647 - 1;
            texture->m_Color = ColorRGBAf(nan, inf, -inf, nan);
            texture->m_PixelInset = Rectf{nan, -inf, inf, nan};
            texture->m_LeftBorder = texture->m_TopBorder = 2147483647;
            texture->m_RightBorder = texture->m_BottomBorder = -2147483647 - 1;
            regressions.Add("regression-gui-non-finite-fields", SceneFile({&eye, &label, &frame}));
        }
        fuzz::ResetObjects();
    }
    // The faults these inputs provoked: the mass rule's endless loop (a collider centred 1e30 from its
    // body, a box of 6e23 x 9.5), Box2D's inertia assertion (a stored mass of 0 with a collider far from
    // its body), a first step frozen by a billion solver iterations, and a NaN gravity applied silently.
    {
        GameObject& far = MakeSceneObject("far", Vector3f::zero());
        AddTo<Rigidbody2D>(far);
        AddTo<CircleCollider2D>(far)->SetCenter(Vector2f(0.0f, 1e30f));
        regressions.Add("regression-far-circle", SceneFile({&far}));
        fuzz::ResetObjects();
    }
    {
        GameObject& huge = MakeSceneObject("huge", Vector3f::zero());
        AddTo<Rigidbody2D>(huge);
        AddTo<BoxCollider2D>(huge)->SetSize(Vector2f(6e23f, 9.5f));
        regressions.Add("regression-huge-box", SceneFile({&huge}));
        fuzz::ResetObjects();
    }
    {
        GameObject& light = MakeSceneObject("light", Vector3f::zero());
        auto* body = AddTo<Rigidbody2D>(light);
        auto* circle = AddTo<CircleCollider2D>(light);
        circle->SetRadius(0.01f);
        circle->SetCenter(Vector2f(300.0f, 0.0f));
        PatchStored(*body, kStoredMass, 0.0f);
        regressions.Add("regression-zero-mass", SceneFile({&light}));
        fuzz::ResetObjects();
    }
    for (int variant = 0; variant < 2; ++variant)
    {
        GameObject& crate = MakeSceneObject("crate", Vector3f(0.0f, 2.0f, 0.0f));
        AddTo<Rigidbody2D>(crate);
        AddTo<BoxCollider2D>(crate);
        auto* settings =
            static_cast<Physics2DSettings*>(enginesetup::MakeInstance(ClassID::Physics2DSettings, ""));
        if (variant == 0)
        {
            PatchStored(*settings, kStoredVelocityIterations, int32_t(1073741824));
            PatchStored(*settings, kStoredPositionIterations, int32_t(1073741824));
        }
        else
        {
            PatchStored(*settings, kStoredGravity, std::numeric_limits<float>::quiet_NaN());
            PatchStored(*settings, kStoredGravity + 4, std::numeric_limits<float>::infinity());
        }
        regressions.Add(variant == 0 ? "regression-billion-iterations" : "regression-nan-gravity",
                        SceneFile({&crate}, settings));
        fuzz::ResetObjects();
    }
    return seeds.Ok() && regressions.Ok();
}

// Operation sequences of the physics2d target (FuzzPhysics2D.cpp): an operation byte, then its picks.
// Number picks below 20 index the hostile table: 0 → 0, 1 → 1, 3 → 0.5, 9 → 1e30, 11 → 6e23, 12 → 9.5,
// 16 → NaN, 17 → inf.
bool WritePhysics2DSequences(const std::string& root)
{
    SeedFolder seeds(root, "physics2d");
    // Game object at the origin (no parent), with a body.
    const Bytes body = {0, 1, 0, 0, 0, 1, 0};
    auto join = [](std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Bytes step = {16, 3};
    seeds.Add("box-falls", join({body, {2, 0, 3, 3, 0, 0}, step}));
    // Each query kind: mask, origin (0, 0), kind, direction (0, 1, 1), capacity 3, distance 1, depths 0 to 1.
    Bytes queries = body;
    queries.insert(queries.end(), {3, 0, 3, 0, 0, 16, 3});
    for (uint8_t kind = 0; kind < 6; ++kind)
        queries.insert(queries.end(), {18, 0xFF, 0xFF, 0, 0, kind, 0, 1, 1, 3, 1, 0, 1});
    seeds.Add("every-query", queries);
    seeds.Add("joints", join({body,
                              body,
                              {6, 0, 0, 4, 0, 1},
                              {6, 1, 1, 1, 0, 0, 1, 0, 1, 0},
                              {6, 0, 3, 4, 1, 1, 1},
                              step,
                              {10, 1},
                              step}));
    seeds.Add("polygon-and-edge", join({body,
                                        {4, 0, 2, 4, 0, 0, 1, 0, 1, 1, 0, 1, 3, 3, 3, 3, 3, 0},
                                        {5, 0, 3, 0, 0, 1, 1, 4, 0},
                                        step,
                                        {12, 0},
                                        step,
                                        {8, 0, 0},
                                        step,
                                        {8, 0, 1}}));
    // The faults these inputs provoked.
    seeds.Add("regression-far-circle", join({body, {3, 0, 3, 0, 9}, step}));
    seeds.Add("regression-huge-box", join({body, {2, 0, 11, 12, 0, 0}, step}));
    seeds.Add("regression-billion-iterations",
              join({{14, 1, 0x00, 0x80, 15, 0x00, 0x80, 15}, body, {2, 0, 1, 1, 0, 0}, step}));
    seeds.Add("regression-nan-gravity", join({{14, 0, 16, 17}, body, {2, 0, 1, 1, 0, 0}, step}));
    // Two colliders kept from colliding; the first one's game object deactivated, then destroyed. Then
    // enough pairs of seven new colliders to rehash the set (which hashed the freed collider), and the
    // second game object deactivated so that the end of the input destroys it without deactivation.
    Bytes ignored = {0, 1, 0, 0, 0, 2, 0,  1, 1, 0, 0, 0, 1, 0,  0, 0,
                     2, 1, 1, 1, 0, 0, 15, 0, 1, 1, 8, 0, 0, 10, 0};
    for (uint8_t index = 2; index < 9; ++index)
        ignored.insert(ignored.end(), {0, 1, 0, 0, 0, 2, index, 1, 1, 0, 0});
    for (uint8_t a = 2; a < 9; ++a)
        for (uint8_t b = uint8_t(a + 1); b < 9; ++b)
            ignored.insert(ignored.end(), {15, a, b, 1});
    ignored.insert(ignored.end(), {8, 1, 0});
    seeds.Add("regression-ignored-pair-destroyed-inactive", ignored);
    // A crate resting on a ground box (a trigger in the second), each side's contact receiver destroying the
    // other side's game object from inside the report walk.
    const Bytes ground = {0, 1, 0, 0, 0, 2, 0, 5, 1, 0, 0};
    const Bytes crate = {0, 1, 0, 1, 0, 1, 1, 2, 1, 1, 1, 0, 0};
    const Bytes receivers = {24, 0, 1, 0, 24, 1, 0, 0};
    seeds.Add("regression-destroy-during-report", join({ground, crate, receivers, step, step}));
    seeds.Add("regression-destroy-during-trigger-report",
              join({ground, {20, 0, 1}, crate, receivers, step, step}));
    seeds.Add("deactivate-and-disable-during-report",
              join({ground, crate, {24, 0, 1, 1, 24, 1, 1, 2}, step, step}));
    return seeds.Ok();
}
// Operation sequences of the physics3d target (FuzzPhysics3D.cpp): an operation byte, then its picks.
// Number picks below 20 index the hostile table: 0 → 0, 1 → 1, 2 → -1, 5 → 10, 9 → 1e20, 10 → -1e30,
// 11 → 3e38, 16 → NaN, 17 → inf, 18 → -inf.
bool WritePhysics3DSequences(const std::string& root)
{
    SeedFolder seeds(root, "physics3d");
    auto join = [](std::initializer_list<Bytes> parts)
    {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // A game object (no parent) at (x, y, z), given as number picks.
    auto object = [](uint8_t x, uint8_t y, uint8_t z) { return Bytes{0, 1, x, y, z}; };
    const Bytes unitBox = {1, 1, 1, 0, 0, 0}; // size (1, 1, 1), centre 0
    const Bytes step = {16, 3};
    const Bytes rayDown = {18, 0, 5, 0, 0, 2, 0, 17, 1}; // from (0, 10, 0) along -y, closest
    seeds.Add("box-falls-on-a-floor", join({object(0, 0, 0), {2, 0}, unitBox, object(0, 5, 0), {1, 1, 2, 1},
                                            unitBox, step, step, rayDown}));
    seeds.Add("joints-and-setters", join({object(0, 5, 0), {1, 0}, object(1, 5, 0), {1, 1},
                                          {5, 0, 0, 1}, {5, 1, 1, 0}, {5, 0, 2, 1},
                                          {6, 0, 0, 5}, {7, 1, 0, 2, 3, 5, 3, 1}, {8, 0, 2, 1}, step}));
    // The faults these inputs provoked: a shape or a body at the origin for a pose the kit refused (then
    // moved to a valid pose), refused values kept by joints and the manager, rays from far away.
    for (const auto& pose : {std::pair{"nan", uint8_t(16)}, {"1e20", uint8_t(9)}, {"3e38", uint8_t(11)}})
    {
        seeds.Add(std::string("regression-static-box-at-") + pose.first,
                  join({object(pose.second, 0, 0), {2, 0}, unitBox, step, rayDown, {10, 0, 0, 0, 0, 5}, step,
                        rayDown}));
        seeds.Add(std::string("regression-body-at-") + pose.first,
                  join({object(0, 5, 0), {1, 0}, object(pose.second, 5, 0), {1, 1, 2, 1}, unitBox, step,
                        {10, 1, 0, 0, 5, 0}, step}));
    }
    seeds.Add("regression-nan-break-force", join({object(0, 5, 0), {1, 0}, object(1, 0, 0), {5, 0, 0, 1}, {6, 0, 0, 16},
                                                  {6, 0, 1, 18}, {11, 0, 0}, {11, 0, 1}, step}));
    seeds.Add("regression-nan-damper", join({object(0, 5, 0), {1, 0}, object(1, 0, 0), {5, 0, 2, 1}, {8, 0, 1, 16},
                                             {8, 0, 3, 17}, {11, 0, 0}, {11, 0, 1}, step}));
    seeds.Add("regression-nan-hinge", join({object(0, 5, 0), {1, 0}, object(1, 0, 0), {5, 0, 1, 1}, {7, 0, 0, 16, 17, 16, 18, 1},
                                            {7, 0, 1, 17, 16, 1, 1}, {7, 0, 2, 16, 17, 16, 1}, {6, 0, 2, 16, 0, 0},
                                            {11, 0, 0}, {11, 0, 1}, step}));
    seeds.Add("regression-nan-gravity", join({{15, 0, 16, 0}, object(0, 5, 0), {1, 0}, step}));
    seeds.Add("regression-ray-from-far", join({object(0, 0, 0), {2, 0}, unitBox, {18, 10, 0, 0, 1, 0, 0, 17, 1},
                                               {18, 11, 0, 0, 2, 0, 0, 17, 0}, {18, 0, 0, 11, 0, 0, 2, 17, 1}}));
    return seeds.Ok();
}

// Format texts (FuzzFormat.cpp): kind byte (argument count = kind % 12, number kind = kind % 4), eight
// value bytes, the text.
bool WriteFormats(const std::string& root)
{
    SeedFolder seeds(root, "format");
    const struct
    {
        const char* name;
        uint8_t kind;
        const char* text;
    } texts[] = {
        {"every-argument", 11, "{0} {1,6} {2} {3:F3} {4:E2} {5:X} {6} {7} {8} {9} {10,-4:D3}"},
        {"object-to-string", 9, "[{8}|{9}]"},
        {"braces", 3, "{{{0}}} }}{{"},
        {"fixed", 2, "F7"},
        {"number", 3, "N2"},
        {"hex", 0, "X16"},
        {"round-trip", 2, "R"},
        {"bad-index", 1, "{4}"},
        {"huge-index", 1, "{99999999999}"},
        {"huge-width", 1, "{0,999999}"},
    };
    for (const auto& text : texts)
    {
        Bytes seed = {text.kind, 0x1f, 0x85, 0xeb, 0x51, 0xb8, 0x1e, 0x09, 0x40};
        const Bytes body = Text(text.text);
        seed.insert(seed.end(), body.begin(), body.end());
        seeds.Add(text.name, seed);
    }
    return seeds.Ok();
}

bool WriteMetalLibraries(const std::string& root)
{
    SeedFolder seeds(root, "metal_library");
    seeds.Add("fixed-function", Text("#include <metal_stdlib>\nusing namespace metal;\n"
                                     "struct ffpMtlVProgInput\n{\n\tfloat4\tpos [[attribute(0)]];\n};\n"
                                     "struct ffpMtlVProgOutput\n{\n\tfloat4\tscreen_pos [[position]];\n"
                                     "\tfloat4\tv_color;\n};\n"
                                     "struct ffpMtlVProgUniform\n{\n\tfloat4x4\tmvp;\n\tfloat4\tff_color;\n};\n"
                                     "vertex ffpMtlVProgOutput ffpMtlVProgMain(ffpMtlVProgInput mtl_i [[stage_in]], "
                                     "constant ffpMtlVProgUniform& mtl_u [[buffer(0)]])\n{\n"
                                     "\tffpMtlVProgOutput mtl_o;\n\tmtl_o.screen_pos = mtl_u.mvp * mtl_i.pos;\n"
                                     "\treturn mtl_o;\n};\n"
                                     "struct ffpMtlFShaderUniform\n{\n\tfloat4\talphaTestReference;\n};\n"
                                     "fragment float4 ffpMtlFShaderMain(\n\tffpMtlVProgOutput mtl_i [[stage_in]],\n"
                                     "\ttexture2d<float> tex0 [[texture(0)]], sampler smp0 [[sampler(0)]],\n"
                                     "\tconstant ffpMtlFShaderUniform& mtl_u [[buffer(0)]]\n)\n{\n"
                                     "    /* Combiner 0 */\n\treturn mtl_i.v_color;\n};\n"));
    seeds.Add("translated-fog", Text("struct xlatMtlShaderInput { float4 _glesVertex [[attribute(0)]]; };\n"
                                     "struct xlatMtlShaderOutput { float4 gl_Position [[position]]; half fogVar; };\n"
                                     "struct metalFogStruct { float4 fogParams; };\n"
                                     "struct xlatMtlShaderUniform { float4x4 glstate_matrix_mvp; packed_float3 s[2]; "
                                     "half4 c; };\n"
                                     "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
                                     "constant metalFogStruct& _mtl_fog [[buffer(6)]], "
                                     "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
                                     "{ xlatMtlShaderOutput _mtl_o; // \"quoted\" {\n"
                                     "  _mtl_o.gl_Position = _mtl_u.glstate_matrix_mvp * _mtl_i._glesVertex;\n"
                                     "  return _mtl_o;\n}\n"));
    seeds.Add("unbalanced", Text("fragment half4 fs() { return half4(0.0); \n/* open"));
    return seeds.Ok();
}

// Each seed draws its choices from the front (operation, then each view's layout, size and pitch).
bool WriteBlitter(const std::string& root)
{
    SeedFolder seeds(root, "blitter");
    struct Seed
    {
        const char* name;
        Bytes choices;
    };
    const Seed list[] = {
        // texture formats 7 → 5, copy / bilinear
        {"convert-565-argb32", {0, 0, 5, 16, 16, 0, 0, 0, 0, 7, 16, 16, 0, 0, 0}},
        {"scale-known-8888", {1, 1, 6, 24, 12, 1, 5, 0, 1, 6, 9, 17, 0, 0, 2}},
        {"scale-known-565", {1, 1, 2, 31, 7, 2, 0, 1, 2, 8, 30, 0, 0, 2}},
        {"float-from-integer", {0, 0, 6, 8, 8, 0, 0, 0, 4, 16, 16, 0, 0, 1}},
        {"half-to-float", {0, 0, 6, 8, 8, 0, 0, 0, 17, 8, 8, 0, 0, 0}},
        {"random-masks", {0, 2, 1, 0x80, 0, 0xF0, 0x0F, 0, 0, 0x0F, 0, 0xF0, 0, 0, 0, 12, 12, 1, 3, 0,
                          1, 6, 20, 20, 2, 0, 2}},
        {"corrupt-top-bits", {1, 3, 1, 0x80, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 200, 40, 7, 255, 9, 9, 0,
                              0, 1, 2, 9, 9, 5, 1, 0, 2}},
        {"place-at", {2, 1, 6, 10, 10, 1, 4, 0, 1, 2, 6, 6, 2, 0, 0xFD, 0x03}},
        {"clear", {3, 0, 2, 9, 9, 1, 3, 0, 0, 1, 1, 0, 0, 0x99, 0x66, 0x33, 0xFF, 3}},
        {"flip", {4, 0, 17, 5, 7, 3, 2, 0}},
        {"float-routines", {5, 0, 6, 4, 4, 0, 0, 0, 17, 6, 3, 0, 0}},
    };
    for (const Seed& seed : list)
        seeds.Add(seed.name, seed.choices);
    return seeds.Ok();
}

// Texture seeds: the first byte picks the part (0 stored form, 1 decoder, 2 pixel reads, 3 render texture,
// 4 cube map, 5 volume and sparse texture).
void AppendWord(Bytes& bytes, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(uint32_t(value) >> shift));
}

// A two-dimensional texture's stored form with an empty name and the given image bytes.
Bytes StoredTexture(int32_t width, int32_t height, int32_t completeSize, int32_t format, bool mipMap,
                    int32_t imageCount, int32_t byteCount, int32_t dataBytes)
{
    Bytes bytes = {0};
    AppendWord(bytes, 0);
    AppendWord(bytes, width);
    AppendWord(bytes, height);
    AppendWord(bytes, completeSize);
    AppendWord(bytes, format);
    bytes.push_back(mipMap ? 1 : 0);
    bytes.push_back(1);
    bytes.push_back(1);
    bytes.push_back(0);
    AppendWord(bytes, imageCount);
    AppendWord(bytes, 2);
    for (int32_t value : {1, 1, 0, 0, 0, 0})
        AppendWord(bytes, value);
    AppendWord(bytes, byteCount);
    for (int32_t i = 0; i < dataBytes; ++i)
        bytes.push_back(uint8_t(i * 37));
    while ((bytes.size() - 1) % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

// A render texture's stored form after the case byte 3: empty name, five ints, three bools, sampler settings.
Bytes StoredRenderTexture(int32_t width, int32_t height, int32_t antiAliasing, int32_t depth, int32_t format,
                          bool mipMap)
{
    Bytes bytes = {3};
    AppendWord(bytes, 0);
    for (int32_t value : {width, height, antiAliasing, depth, format})
        AppendWord(bytes, value);
    bytes.push_back(mipMap ? 1 : 0);
    bytes.push_back(1);
    bytes.push_back(0);
    bytes.push_back(0);
    for (int32_t value : {1, 1, 0, 1})
        AppendWord(bytes, value);
    return bytes;
}

// A cube map's stored form after the case byte 4: the two-dimensional form, then `references` texture
// references (file, path).
Bytes StoredCubemap(int32_t size, int32_t completeSize, int32_t format, bool mipMap, int32_t imageCount,
                    int32_t byteCount, int32_t dataBytes, int32_t references)
{
    Bytes bytes = StoredTexture(size, size, completeSize, format, mipMap, imageCount, byteCount, dataBytes);
    bytes[0] = 4;
    AppendWord(bytes, references);
    for (int32_t i = 0; i < references; ++i)
    {
        AppendWord(bytes, 0);
        AppendWord(bytes, i);
    }
    return bytes;
}

// A volume texture's stored form after the case byte 5: empty name, sides, format, mip flag, data size,
// sampler settings, then the image bytes.
Bytes StoredVolume(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMap, int32_t byteCount,
                   int32_t dataBytes)
{
    Bytes bytes = {5};
    AppendWord(bytes, 0);
    for (int32_t value : {width, height, depth, format})
        AppendWord(bytes, value);
    bytes.push_back(mipMap ? 1 : 0);
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(0);
    AppendWord(bytes, byteCount);
    for (int32_t value : {1, 1, 0, 0})
        AppendWord(bytes, value);
    AppendWord(bytes, byteCount);
    for (int32_t i = 0; i < dataBytes; ++i)
        bytes.push_back(uint8_t(i * 29 + 3));
    while ((bytes.size() - 1) % 4 != 0)
        bytes.push_back(0);
    return bytes;
}

bool WriteTextures(const std::string& root)
{
    SeedFolder seeds(root, "texture");
    seeds.Add("render-argb32", StoredRenderTexture(64, 64, 1, 2, 0, false));
    seeds.Add("render-aa3-npot", StoredRenderTexture(100, 30, 3, 0, 2, true));
    seeds.Add("render-depth", StoredRenderTexture(32, 32, 1, 0, 1, true));
    seeds.Add("render-negative", StoredRenderTexture(-5, 0, -7, 9, -3, false));
    seeds.Add("render-huge", StoredRenderTexture(100000, 1, 16, 2, 99, false));
    seeds.Add("render-pot-halved", StoredRenderTexture(4096, 4096, 8, 1, 0, true));
    seeds.Add("stored-rgba32", StoredTexture(4, 4, 64, 4, false, 1, 64, 64));
    seeds.Add("stored-rgba32-mips", StoredTexture(4, 4, 84, 4, true, 1, 84, 84));
    seeds.Add("stored-npot-rgb24", StoredTexture(5, 3, 45, 3, false, 1, 45, 45));
    seeds.Add("stored-dxt1-odd", StoredTexture(6, 6, 32, 10, false, 1, 32, 32));
    seeds.Add("stored-etc2-mips", StoredTexture(8, 8, 48, 45, true, 1, 48, 48));
    seeds.Add("stored-pvrtc2", StoredTexture(8, 8, 32, 30, false, 1, 32, 32));
    seeds.Add("stored-two-images", StoredTexture(2, 2, 16, 5, false, 2, 32, 32));
    seeds.Add("stored-short-count", StoredTexture(4, 4, 64, 4, false, 1, 60, 60));
    seeds.Add("stored-truncated", StoredTexture(4, 4, 64, 4, false, 1, 64, 10));
    seeds.Add("stored-format-37", StoredTexture(4, 4, 64, 37, false, 1, 64, 64));
    seeds.Add("stored-side-10001", StoredTexture(10001, 1, 40004, 4, false, 1, 0, 0));
    seeds.Add("stored-overflow", StoredTexture(4, 4, 65536, 4, false, 65536, 0, 0));
    seeds.Add("cube-rgba32-mips", StoredCubemap(4, 84, 4, true, 6, 504, 504, 6));
    seeds.Add("cube-one-pixel", StoredCubemap(1, 4, 5, false, 6, 24, 24, 0));
    seeds.Add("cube-five-faces", StoredCubemap(4, 64, 4, false, 5, 320, 320, 6));
    seeds.Add("cube-dxt1", StoredCubemap(8, 32, 10, false, 6, 192, 192, 6));
    seeds.Add("cube-many-references", StoredCubemap(2, 16, 4, false, 6, 96, 96, 40));
    seeds.Add("volume-argb32", StoredVolume(4, 4, 4, 5, false, 256, 256));
    seeds.Add("volume-mips", StoredVolume(4, 2, 2, 1, true, 19, 19));
    seeds.Add("volume-short", StoredVolume(4, 4, 4, 5, false, 256, 40));
    seeds.Add("volume-wrong-count", StoredVolume(4, 4, 4, 5, false, 100, 100));
    seeds.Add("volume-huge", StoredVolume(1024, 1024, 1024, 5, true, 64, 64));
    seeds.Add("volume-format-10", StoredVolume(4, 4, 4, 10, false, 32, 32));
    const struct
    {
        const char* name;
        Bytes choices;
    } decoders[] = {
        {"decode-dxt1", {1, 0, 6, 6, 6, 6}},     {"decode-dxt5", {1, 2, 9, 5, 12, 4}},
        {"decode-pvrtc2", {1, 3, 8, 8, 8, 8}},   {"decode-pvrtc4-small", {1, 5, 2, 3, 2, 3}},
        {"decode-etc2", {1, 7, 6, 6, 6, 6}},     {"decode-etc2-rgba8", {1, 9, 6, 1, 3, 1}},
        {"decode-other", {1, 250, 34, 8, 8, 8, 8}}, {"decode-pvrtc-npot", {1, 6, 13, 40, 13, 40}},
        {"pixels-dxt1", {2, 1, 0, 6, 8, 11, 12, 4, 4}}, {"pixels-rgb565", {2, 0, 7, 5, 5, 7, 7, 3, 3}},
        {"pixels-out", {2, 0, 4, 4, 4, 0, 0, 31, 31}},
    };
    for (const auto& seed : decoders)
    {
        Bytes bytes = seed.choices;
        for (int i = 0; i < 256; ++i)
            bytes.push_back(uint8_t(i * 73 + 11));
        seeds.Add(seed.name, bytes);
    }
    return seeds.Ok();
}

Bytes EncodeJpeg(int width, int height, int components, bool progressive, int restartRows)
{
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = components;
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    c.restart_in_rows = restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(width) * components);
    while (c.next_scanline < c.image_height)
    {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = (unsigned char)(i * 7 + c.next_scanline * 13);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// The first byte of an input chooses a skip request (0: none); the rest is the JPEG.
bool WriteJpegSource(const std::string& root)
{
    SeedFolder seeds(root, "jpeg_source");
    struct Image
    {
        const char* name;
        Bytes jpeg;
    };
    const Image images[] = {
        {"colour-16", EncodeJpeg(16, 16, 3, false, 0)},
        {"grey-9x5", EncodeJpeg(9, 5, 1, false, 0)},
        {"progressive-24", EncodeJpeg(24, 24, 3, true, 0)},
        {"restarts-32x24", EncodeJpeg(32, 24, 3, false, 1)},
    };
    for (const Image& image : images)
    {
        Bytes whole = {0};
        whole.insert(whole.end(), image.jpeg.begin(), image.jpeg.end());
        seeds.Add(std::string(image.name), whole);
        for (size_t cut : {size_t(3), size_t(40), image.jpeg.size() / 2, image.jpeg.size() - 1})
            seeds.Add(std::string(image.name) + "-cut-" + std::to_string(cut), Bytes(whole.begin(), whole.begin() + 1 + cut));
        Bytes skipped = whole;
        skipped[0] = 0xF3;
        seeds.Add(std::string(image.name) + "-skip", skipped);
    }
    seeds.Add("empty", Bytes{0});
    seeds.Add("one-byte", Bytes{0, 0xFF});
    seeds.Add("two-bytes", Bytes{0, 0xFF, 0xD8});
    return seeds.Ok();
}

// PNG files of every colour type and bit depth the decoder expands (palette with transparency, grey below
// 8 bits, 16-bit, interlaced, with a gamma chunk), JPEG files (colour, grey, progressive, CMYK, 12-bit),
// whole and cut short, each behind a choice byte; one image just past the texture side limit.
bool WriteImageCoding(const std::string& root)
{
    using namespace imagefixture;
    SeedFolder seeds(root, "image_coding");
    auto rows = [](int width, int height, int bytesPerRow) {
        std::vector<std::vector<uint8_t>> out;
        for (int y = 0; y < height; ++y)
        {
            std::vector<uint8_t> row(size_t(bytesPerRow) * 1);
            for (int i = 0; i < bytesPerRow; ++i)
                row[size_t(i)] = uint8_t(i * 29 + y * 71 + width);
            out.push_back(row);
        }
        return out;
    };
    auto png = [&](int width, int height, int depth, int colorType, int channels, bool interlaced, double gamma) {
        PngSpec spec;
        spec.width = width;
        spec.height = height;
        spec.depth = depth;
        spec.colorType = colorType;
        spec.interlaced = interlaced;
        spec.gamma = gamma;
        if (colorType == PNG_COLOR_TYPE_PALETTE)
        {
            for (int i = 0; i < (1 << depth); ++i)
                spec.palette.push_back(png_color{uint8_t(i * 40), uint8_t(255 - i * 20), uint8_t(i * 7)});
            spec.transparency = {0, 100, 200};
        }
        spec.rows = rows(width, height, (width * channels * depth + 7) / 8);
        return WritePng(spec);
    };
    const std::pair<const char*, Bytes> files[] = {
        {"png-rgb", png(7, 5, 8, PNG_COLOR_TYPE_RGB, 3, false, 0.0)},
        {"png-rgba-interlaced", png(9, 9, 8, PNG_COLOR_TYPE_RGB_ALPHA, 4, true, 0.0)},
        {"png-grey1", png(13, 3, 1, PNG_COLOR_TYPE_GRAY, 1, false, 0.0)},
        {"png-grey2", png(6, 2, 2, PNG_COLOR_TYPE_GRAY, 1, false, 0.0)},
        {"png-grey4-gamma", png(5, 4, 4, PNG_COLOR_TYPE_GRAY, 1, false, 0.45455)},
        {"png-grey-alpha16", png(3, 3, 16, PNG_COLOR_TYPE_GRAY_ALPHA, 2, false, 0.0)},
        {"png-palette4-trns", png(8, 4, 4, PNG_COLOR_TYPE_PALETTE, 1, false, 0.0)},
        {"png-rgb16", png(4, 4, 16, PNG_COLOR_TYPE_RGB, 3, false, 0.0)},
        {"png-4x4", png(4, 4, 8, PNG_COLOR_TYPE_RGB_ALPHA, 4, false, 0.0)},
        {"png-10001-wide", png(10001, 1, 8, PNG_COLOR_TYPE_GRAY, 1, false, 0.0)},
        {"jpeg-colour", EncodeJpeg(16, 16, 3, false, 0)},
        {"jpeg-grey", EncodeJpeg(9, 5, 1, false, 0)},
        {"jpeg-progressive", EncodeJpeg(24, 24, 3, true, 0)},
        {"jpeg-cmyk", WriteJpeg(8, 8, 4, Bytes(8 * 8 * 4, 90))},
        {"jpeg-10001-wide", EncodeJpeg(10001, 1, 3, false, 0)},
    };
    for (const auto& [name, file] : files)
        for (const uint8_t choice : {uint8_t(0), uint8_t(5), uint8_t(0xB6)})
        {
            Bytes whole = {choice};
            whole.insert(whole.end(), file.begin(), file.end());
            const std::string base = std::string(name) + "-" + std::to_string(choice);
            seeds.Add(base, whole);
            if (choice == 0)
                for (const size_t cut : {size_t(9), file.size() / 3, file.size() - 5})
                    seeds.Add(base + "-cut-" + std::to_string(cut), Bytes(whole.begin(), whole.begin() + 1 + cut));
        }
    Bytes twelveBit = EncodeJpeg(16, 16, 3, false, 0);
    if (PatchJpegPrecision(twelveBit, 12))
    {
        twelveBit.insert(twelveBit.begin(), uint8_t(0));
        seeds.Add("jpeg-12bit", twelveBit);
    }
    seeds.Add("seven-bytes", Bytes{0, 1, 2, 3, 4, 5, 6, 7});
    seeds.Add("gif", Bytes{0, 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'});
    return seeds.Ok();
}

// The writer's scenes, each behind four choice bytes (camera position and gate states), whole and cut
// short; one written as a deprecated block.
bool WriteOcclusionData(const std::string& root)
{
    SeedFolder seeds(root, "occlusion_data");
    const std::pair<const char*, occlusion::Description> scenes[] = {
        {"two-rooms", occlusion::samples::TwoRooms(false)},
        {"two-rooms-baked", occlusion::samples::TwoRooms(true)},
        {"two-doors", occlusion::samples::TwoDoors()},
    };
    const Bytes cameras[] = {{40, 128, 40, 0}, {200, 128, 60, 0xFF}, {0, 0, 0, 2}};
    for (const auto& [name, scene] : scenes)
    {
        const Bytes block = occlusion::BuildOcclusionData(scene);
        if (block.empty())
            return false;
        for (size_t c = 0; c < std::size(cameras); ++c)
        {
            Bytes seed = cameras[c];
            seed.insert(seed.end(), block.begin(), block.end());
            seeds.Add(std::string(name) + "-camera" + std::to_string(c), seed);
        }
        Bytes seed = cameras[0];
        seed.insert(seed.end(), block.begin(), block.end());
        seeds.Add(std::string(name) + "-cut-header", Bytes(seed.begin(), seed.begin() + 4 + 40));
        seeds.Add(std::string(name) + "-cut-half", Bytes(seed.begin(), seed.begin() + long(seed.size() / 2)));
        seeds.Add(std::string(name) + "-cut-last-byte", Bytes(seed.begin(), seed.end() - 1));
    }
    Bytes deprecated = cameras[0];
    const Bytes block = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(false));
    deprecated.insert(deprecated.end(), block.begin(), block.end());
    deprecated[4 + 4] = 1; // format version 1
    seeds.Add("deprecated", deprecated);
    return seeds.Ok();
}

// Procedural packages of the procedural_package target (FuzzProceduralPackage.cpp): one choice byte, then
// a package (bit 0 clear) or linked data (bit 0 set). The sample packages, their linked data, and both cut
// short or with a count raised.
bool WriteProceduralPackages(const std::string& root)
{
    SeedFolder seeds(root, "procedural_package");
    const Bytes package = prockit::samples::BricksAndGlowPackage();
    const Bytes bricks = prockit::WritePackage({prockit::samples::Bricks()});
    // Linked data of the sample: every output selected, as the linker writes it.
    Bytes linked;
    {
        SubstanceLinkerContext* context = nullptr;
        SubstanceLinkerHandle* linker = nullptr;
        if (substanceLinkerContextInit(&context, kSubstanceLinkerVersion, kSubstanceLinkerTarget) != 0 ||
            substanceLinkerHandleInit(&linker, context) != 0)
            return false;
        substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size());
        for (uint32_t uid : {101u, 102u, 103u, 111u})
            substanceLinkerHandleSelectOutputs(linker, Substance_Linker_Select_Select, uid);
        const void* data = nullptr;
        size_t size = 0;
        if (substanceLinkerHandleLink(linker, &data, &size) == 0)
            linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(context);
    }
    if (linked.empty())
        return false;
    auto withChoice = [](uint8_t choice, const Bytes& bytes) {
        Bytes seed{choice};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        return seed;
    };
    seeds.Add("package", withChoice(0, package));
    seeds.Add("package-pvrtc-levels", withChoice(0x84, package));
    seeds.Add("package-budget", withChoice(0x22, bricks));
    seeds.Add("linked", withChoice(1, linked));
    seeds.Add("linked-budget", withChoice(3, linked));
    seeds.Add("package-cut-header", withChoice(0, Bytes(package.begin(), package.begin() + 20)));
    seeds.Add("package-cut-half", withChoice(0, Bytes(package.begin(), package.begin() + long(package.size() / 2))));
    seeds.Add("linked-cut-last-byte", withChoice(1, Bytes(linked.begin(), linked.end() - 1)));
    Bytes moreGraphs = package;
    moreGraphs[12] = 3;
    seeds.Add("package-graph-count", withChoice(0, moreGraphs));
    return seeds.Ok();
}

// Output cache files of the procedural_cache_file target (FuzzProceduralCacheFile.cpp): one byte choosing
// the format read for, then the file: RGBA32 and PVRTC files as the cache writes them, cut short, with a
// size field that differs from the head's, and read for another format.
bool WriteProceduralCacheFiles(const std::string& root)
{
    SeedFolder seeds(root, "procedural_cache_file");
    auto file = [](uint8_t choice, uint16_t width, uint16_t height, uint8_t mips, int32_t size, size_t pixels) {
        const SubstanceOutputTexture head{nullptr, width, height, uint8_t(choice >= 2 ? 7 : 0), 0, mips, 0};
        Bytes bytes{choice};
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&head);
        bytes.insert(bytes.end(), raw, raw + 16);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(uint32_t(size) >> shift));
        for (size_t i = 0; i < pixels; ++i)
            bytes.push_back(uint8_t(i * 13));
        return bytes;
    };
    seeds.Add("rgba-4x2-two-levels", file(0, 4, 2, 2, 40, 40));
    seeds.Add("rgba-4x4-full-chain", file(0, 4, 4, 0, 84, 84));
    seeds.Add("argb-1x1", file(1, 1, 1, 1, 4, 4));
    seeds.Add("pvrtc-8x8-full-chain", file(3, 8, 8, 0, 128, 128));
    seeds.Add("pvrtc-rgb-16x8", file(2, 16, 8, 1, 64, 64));
    seeds.Add("rgba-cut-short", file(0, 4, 2, 2, 40, 39));
    seeds.Add("rgba-size-says-more", file(0, 4, 2, 2, 44, 44));
    seeds.Add("rgba-read-as-pvrtc", file(3, 4, 2, 2, 40, 40));
    seeds.Add("head-only", file(0, 4, 2, 2, 40, 0));
    return seeds.Ok();
}

// Scene settings of the scene_settings target (FuzzSceneSettings.cpp): five choice bytes (camera x, y, z,
// heading, gate override), then the stored form: the data block (count, bytes, padding), the renderer list
// and the portal list ((instance ID, 0) pairs). The sample scenes with lists long enough for their user
// indices, duplicated entries, and blocks cut short, corrupt or deprecated.
void AppendSeedInt(Bytes& bytes, int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(uint8_t(uint32_t(value) >> shift));
}

Bytes StoredSceneSettings(const Bytes& choices, const Bytes& block, const std::vector<int32_t>& renderers,
                          const std::vector<int32_t>& portals)
{
    Bytes bytes = choices;
    AppendSeedInt(bytes, int32_t(block.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
    while ((bytes.size() - choices.size()) % 4 != 0)
        bytes.push_back(0);
    for (const std::vector<int32_t>* list : {&renderers, &portals})
    {
        AppendSeedInt(bytes, int32_t(list->size()));
        for (int32_t id : *list)
        {
            AppendSeedInt(bytes, id);
            AppendSeedInt(bytes, 0);
        }
    }
    return bytes;
}

bool WriteSceneSettings(const std::string& root)
{
    SeedFolder seeds(root, "scene_settings");
    const Bytes inRoomA = {80, 80, 96, 64, 1};
    const Bytes outside = {0, 0, 0, 64, 3};
    const Bytes rooms = occlusion::BuildOcclusionData(occlusion::samples::TwoRooms(false));
    const Bytes doors = occlusion::BuildOcclusionData(occlusion::samples::TwoDoors());
    if (rooms.empty() || doors.empty())
        return false;
    const std::vector<int32_t> objects(18, 0);
    const std::vector<int32_t> portals(83, 0);
    seeds.Add("empty", StoredSceneSettings(inRoomA, {}, {}, {}));
    seeds.Add("two-rooms", StoredSceneSettings(inRoomA, rooms, objects, portals));
    seeds.Add("two-rooms-outside", StoredSceneSettings(outside, rooms, objects, portals));
    seeds.Add("two-doors", StoredSceneSettings(inRoomA, doors, objects, std::vector<int32_t>(84, 0)));
    seeds.Add("two-rooms-short-lists", StoredSceneSettings(inRoomA, rooms, {2, 2, 2}, {4}));
    seeds.Add("two-rooms-duplicates", StoredSceneSettings(inRoomA, rooms, std::vector<int32_t>(18, 2), portals));
    Bytes corrupt = rooms;
    corrupt[0] = 'X';
    seeds.Add("corrupt-magic", StoredSceneSettings(inRoomA, corrupt, objects, portals));
    seeds.Add("cut-block", StoredSceneSettings(inRoomA, Bytes(rooms.begin(), rooms.begin() + 70), objects, portals));
    seeds.Add("odd-block", StoredSceneSettings(inRoomA, Bytes{1, 2, 3}, {1}, {1}));
    Bytes deprecated = rooms;
    deprecated[4] = 1;
    seeds.Add("deprecated", StoredSceneSettings(inRoomA, deprecated, objects, portals));
    const Bytes whole = StoredSceneSettings(inRoomA, rooms, objects, portals);
    seeds.Add("cut-in-lists", Bytes(whole.begin(), whole.end() - 9));
    return seeds.Ok();
}

using CookedBytes = PhysicsKit::ByteStream;

// Cooked meshes of the cooked_mesh target (FuzzCookedMesh.cpp): a choice byte (even: triangle mesh, with
// bit 1 smooth spheres; odd: convex mesh), then the stream; whole and cut short.
bool WriteCookedMeshes(const std::string& root)
{
    SeedFolder seeds(root, "cooked_mesh");
    std::vector<std::pair<std::string, Bytes>> streams;
    {
        // A quad, and a bumpy 6 x 6 grid with a degenerate triangle.
        const float quad[] = {0, 0, 0, 2, 0, 0, 2, 0, 2, 0, 0, 2};
        const uint16_t quadTriangles[] = {0, 3, 2, 0, 2, 1};
        std::vector<float> grid;
        std::vector<uint16_t> gridTriangles;
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j)
                grid.insert(grid.end(), {float(i), float((i * 7 + j * 3) % 5) * 0.1f, float(j)});
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j)
            {
                const auto a = uint16_t(i * 7 + j), b = uint16_t(a + 7);
                gridTriangles.insert(gridTriangles.end(), {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)});
            }
        gridTriangles.insert(gridTriangles.end(), {0, 0, 1});
        const std::pair<const char*, std::pair<std::vector<float>, std::vector<uint16_t>>> meshes[] = {
            {"quad", {std::vector<float>(quad, quad + 12), std::vector<uint16_t>(quadTriangles, quadTriangles + 6)}},
            {"grid", {grid, gridTriangles}},
        };
        for (const auto& [name, mesh] : meshes)
        {
            PhysicsKit::TriangleMeshDesc desc;
            desc.numVertices = uint32_t(mesh.first.size() / 3);
            desc.numTriangles = uint32_t(mesh.second.size() / 3);
            desc.triangleStrideBytes = 6;
            desc.flags = PhysicsKit::kMesh16BitIndices;
            desc.points = mesh.first.data();
            desc.triangles = mesh.second.data();
            CookedBytes cooked;
            if (!PhysicsKit::CookTriangleMesh(desc, cooked))
                return false;
            Bytes plain{0}, smooth{2};
            plain.insert(plain.end(), cooked.bytes.begin(), cooked.bytes.end());
            smooth.insert(smooth.end(), cooked.bytes.begin(), cooked.bytes.end());
            streams.emplace_back(std::string("triangles-") + name, plain);
            streams.emplace_back(std::string("triangles-") + name + "-smooth", smooth);
        }
    }
    {
        // A box from its corners and inner points, and a tetrahedron.
        std::vector<float> box;
        for (int i = 0; i < 8; ++i)
            box.insert(box.end(), {(i & 1) ? 0.5f : -0.5f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 0.7f : -0.7f});
        box.insert(box.end(), {0.1f, 0.2f, 0.3f, -0.2f, 0.1f, 0.0f});
        const std::pair<const char*, std::vector<float>> hulls[] = {
            {"box", box},
            {"tetrahedron", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        };
        for (const auto& [name, points] : hulls)
        {
            PhysicsKit::ConvexMeshDesc desc;
            desc.numVertices = uint32_t(points.size() / 3);
            desc.points = points.data();
            desc.flags = PhysicsKit::kConvexComputeConvex;
            CookedBytes cooked;
            if (!PhysicsKit::CookConvexMesh(desc, cooked))
                return false;
            Bytes seed{1};
            seed.insert(seed.end(), cooked.bytes.begin(), cooked.bytes.end());
            streams.emplace_back(std::string("convex-") + name, seed);
        }
    }
    for (const auto& [name, seed] : streams)
    {
        seeds.Add(name, seed);
        seeds.Add(name + "-cut-header", Bytes(seed.begin(), seed.begin() + 1 + 12));
        seeds.Add(name + "-cut-half", Bytes(seed.begin(), seed.begin() + long(seed.size() / 2)));
        seeds.Add(name + "-cut-last-byte", Bytes(seed.begin(), seed.end() - 1));
    }
    return seeds.Ok();
}

// Host texts ------------------------------------------------------------------------------------------

bool WriteTexts(const std::string& root, const char* target,
                std::initializer_list<std::pair<const char*, std::string>> texts)
{
    SeedFolder seeds(root, target);
    for (const auto& [name, text] : texts)
        seeds.Add(name, Bytes(text.begin(), text.end()));
    return seeds.Ok();
}

// Every command of the host's event script, and the launch options.
bool WriteEventScripts(const std::string& root)
{
    return WriteTexts(
        root, "event_script",
        {{"life-cycle", "# comment\n@0 resign\n@1 activate\n@2 background\n@3 foreground\n@4 memory-warning\n"
                        "@5 significant-time-change\n@0.5s terminate\n@600 quit\n"},
         {"notifications",
          "@launch local-notification {\"alertBody\": \"Lap\"}\n"
          "@launch remote-notification {\"aps\": {\"alert\": \"Go\", \"badge\": 3}}\n"
          "@1 open-url kavra://race source=com.example annotation=two words\n"
          "@2 local-notification {\"a\": [1, 2.5, true, null]}\n"
          "@3 remote-notification {\"aps\": {\"alert\": {\"body\": \"b\", \"show-view\": 0}}, \"k\": \"v\"}\n"
          "@4 device-token 00ff10ab\n@5 register-error \"no network\"\n@6 register-error\n"
          "@7 reachability 2\n"},
         {"screens-and-device",
          "@1 screen-connect 1 1024x768@2\n@2 screen-disconnect 1\n@3 expect-presents 2\n"
          "@4 rotate 3\n"},
         {"touches",
          "@1 touch 0 began 10 20 taps=2 view=main\n@1 touch 1 began 30 40\n@2 touch 0 moved 11 21\n"
          "@3 touch 0 ended 12 22\n@3 touch 1 cancelled 30 40\n@4 tap 2 5 5\n"
          "@5 drag 3 0 0 100 100 ticks=3\n@9 stale 3\n"},
         {"sensors", "@1 gravity 0 -1 0\n@1 user-accel 0.1 0 0\n@1 rotation-rate 0 0 1\n"
                     "@1 rotation-unbiased 0 0 1\n@1 attitude 0 0 0 1\n@2 tilt 30\n@2 accel 0 -1 0 count=5\n"
                     "@3 location 48.1 11.5 alt=500 hacc=5 vacc=10\n@3 heading 90 92 x=1 y=2 z=3\n"},
         {"pads", "@1 pad-connect 1 extended\n@2 pad 1 lx=0.5 ly=-1 a=1 r2=0\n@3 pad-pause 1\n"
                  "@4 pad-disconnect 1\n"},
         {"keyboard-and-ads",
          "@1 kb-type \"lap \\\"one\\\"\\n\"\n@2 kb-done\n@3 kb-cancel\n@4 kb-return\n"
          "@5 kb-system-hide\n@6 kb-frame 0 400 320 216\n@7 kb-frame\n"
          "@8 ad banner-loaded\n@8 ad banner-fail \"no fill\"\n@9 ad interstitial-close\n"},
         {"cameras", "@1 camera-frame frames/a b.png\n@2 camera-frame /no/such.png\n"},
         {"bad-time", "@99999999999 quit\n"},
         {"bad-command", "@1 fly\n"}});
}

// An Info.plist as a bundle carries one, and malformed ones.
bool WriteInfoPlists(const std::string& root)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n";
    return WriteTexts(
        root, "info_plist",
        {{"bundle", head + "<dict>\n<!-- the shell's keys -->\n"
                           "<key>CFBundleIdentifier</key><string>com.kavra.sample</string>\n"
                           "<key>UILaunchStoryboardName</key><string>Launch &amp; &#x41;&#66;</string>\n"
                           "<key>UIStatusBarHidden</key><true/>\n"
                           "<key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>\n"
                           "<key>Kavra_LoadingActivityIndicatorStyle</key><integer>2</integer>\n"
                           "<key>UISupportedInterfaceOrientations</key><array>"
                           "<string>UIInterfaceOrientationPortrait</string><integer>1</integer></array>\n"
                           "<key>Scale</key><real>2.5</real><key>Off</key><false/>\n</dict>\n</plist>\n"},
         {"wrong-kinds", head +
                             "<dict><key>UIStatusBarHidden</key><string>yes</string>"
                             "<key>Kavra_LoadingActivityIndicatorStyle</key><real>1e300</real>"
                             "<key>UISupportedInterfaceOrientations</key><string>x</string></dict></plist>"},
         {"not-a-dictionary", head + "<array><integer>-9223372036854775808</integer></array></plist>"},
         {"unclosed", head + "<dict><key>a</key><string>b"}});
}

// JSON texts and remote-notification payloads.
bool WriteJson(const std::string& root)
{
    return WriteTexts(
        root, "json",
        {{"remote-notification",
          "{\"aps\": {\"alert\": {\"body\": \"Lap \\u00e9\\ud83d\\ude00\", \"show-view\": false}, \"badge\": "
          "7, "
          "\"sound\": \"horn.caf\"}, \"race\": {\"id\": 12, \"laps\": [1, 2.5e3, -0.0]}, \"x\": null}"},
         {"alert-text", "{\"aps\": {\"alert\": \"Go\", \"badge\": \"12abc\"}}"},
         {"badge-kinds", "{\"aps\": {\"badge\": 1e300}, \"aps\": {\"badge\": true}}"},
         {"array", "[true, false, null, \"\\\"\\\\\\/\\b\\f\\n\\r\\t\", 9223372036854775807, 1.5]"},
         {"deep", std::string(70, '[') + std::string(70, ']')},
         {"bad-escape", "{\"a\": \"\\ud800\"}"}});
}

// Camera frame files: the frame size's two bytes (each one less than the side), then the file.
bool WriteCameraFrames(const std::string& root)
{
    SeedFolder seeds(root, "camera_frame");
    const uint8_t pixels[4 * 3 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 3;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    if (png_image_write_to_memory(&image, nullptr, &length, 0, pixels, 0, nullptr) == 0)
        return false;
    Bytes png(length);
    if (png_image_write_to_memory(&image, png.data(), &length, 0, pixels, 0, nullptr) == 0)
        return false;
    png.resize(length);
    auto sized = [&png](uint8_t width, uint8_t height, size_t keep)
    {
        Bytes seed = {width, height};
        seed.insert(seed.end(), png.begin(), png.begin() + ptrdiff_t(std::min(keep, png.size())));
        return seed;
    };
    seeds.Add("four-by-three", sized(3, 2, png.size()));
    seeds.Add("another-size", sized(4, 2, png.size()));
    seeds.Add("truncated", sized(3, 2, png.size() / 2));
    seeds.Add("header-only", sized(3, 2, 8));
    const std::string text = "not a picture";
    Bytes notPNG = {3, 2};
    notPNG.insert(notPNG.end(), text.begin(), text.end());
    seeds.Add("not-png", notPNG);
    return seeds.Ok();
}

// The game's JSON (FuzzGameJson.cpp): a mode byte (0 UTF-8 text, 1 binary form, 2 Base64, 3 UTF-16 text),
// then the input.
bool WriteGameJson(const std::string& root)
{
    auto text = [](char mode, const std::string& body) { return std::string(1, mode) + body; };
    return WriteTexts(
        root, "game_json",
        {{"profile", text(0, "{\"version\":\"3\",\"player\":{\"name\":\"Ann\",\"coins\":\"12500\"},"
                             "\"cars\":[{\"id\":\"5\",\"ratio\":\"1.5\",\"on\":\"True\"},{}],\"e\":\"\"}")},
         {"dialect", text(0, "{a : tr ue, \" k \":1,\"j\":[1,[2,3]],\"u\":\"\\u00e9\\uD800\\n\"}")},
         {"open-containers", text(0, "[1,[2,3")},
         {"escapes-utf16", text(3, std::string("[\0\"\0\\\0u\0D\0" "8\0" "0\0" "0\0\"\0]\0", 20))},
         {"binary-object", text(1, std::string("\x02\x01\x00\x00\x00\x01k\x03\x01x", 10))},
         {"binary-kinds", text(1, std::string("\x01\x04\x00\x00\x00\x04\x05\x00\x00\x00\x07\x00\x00\xc0\x3f"
                                              "\x06\x01\x05\x00\x00\x00\x00\x00\x00\xf0\x3f", 26))},
         {"base64", text(2, "AgEAAAABawMBeA==")}});
}

// The account server's replies (FuzzAccountReply.cpp): a mode byte (0 board, 1 profile download, 2 the
// profile text), then the text.
bool WriteAccountReplies(const std::string& root)
{
    auto text = [](char mode, const std::string& body) { return std::string(1, mode) + body; };
    return WriteTexts(
        root, "account_reply",
        {{"board", text(0, "{\"error\":0,\"entries\":[{\"name\":\"Ana\",\"score\":4200},"
                           "{\"name\":\"Ben\",\"score\":3900}],\"position\":1}")},
         {"board-error", text(0, "{\"error\":4}")},
         {"profile", text(1, "{\"error\":0,\"garage\":\"\\\\{\\\\\"a\\\\\":1}\\\\n\"}")},
         {"profile-escapes", text(2, "a\\ b\\.c\\t\\x41\\u00e9\\012\\cA\\\\")},
         {"profile-bad-escape", text(2, "bad\\q")}});
}

// The stub's requests (FuzzAccountStubRequest.cpp): whole HTTP requests as a client sends them.
bool WriteAccountStubRequests(const std::string& root)
{
    auto post = [](const char* path, const std::string& type, const std::string& body) {
        return std::string("POST ") + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
               "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string form = "application/x-www-form-urlencoded";
    const std::string multipart = "multipart/form-data; boundary=\"b0undary\"";
    return WriteTexts(
        root, "account_stub_request",
        {{"register", post("/register", form, "name=Ana&email=a%40b.org&password=900150983cd24fb0d6963f7d28e17f72")},
         {"login", post("/login", form, "name=Ana&password=900150983cd24fb0d6963f7d28e17f72")},
         {"upload-multipart",
          post("/profile/put", multipart,
               "\r\n--b0undary\r\nContent-Type: text/plain; charset=\"utf-8\"\r\nContent-Disposition: form-data; "
               "name=\"name\"\r\n\r\nAna\r\n--b0undary\r\nContent-Disposition: form-data; name=\"garage\"\r\n\r\n"
               "{}\r\n--b0undary--\r\n")},
         {"submit", post("/board/submit", form, "name=Ana&board=mode_drift%7Ct1%7Ccar%7C.ios&score=55&token=x")},
         {"fetch", post("/board/get", form, "board=mode_circuit%7Ct1%7Ccar%7C.ios")},
         {"quit", "GET /quit HTTP/1.1\r\n\r\n"}});
}

// The localisation table (FuzzLocalisation.cpp): a form byte (even UTF-8, odd UTF-16), a language byte,
// then the table's text.
bool WriteLocalisationTables(const std::string& root)
{
    auto table = [](char form, char language, const std::string& body) {
        return std::string(1, form) + std::string(1, language) + body;
    };
    return WriteTexts(
        root, "localisation",
        {{"two-rows", table(0, 1, R"([{"key":"start","en":"Start","fr":"Départ"},{"key":"laps","en":"Lap {0}"}])")},
         {"fallback", table(0, 3, R"([{"key":"quit","en":"Quit","it":""},{"key":"quit","de":"Ende"}])")},
         {"broken-format", table(0, 0, R"([{"key":"a","en":"{0"},{"key":"b","en":"}{1}"}])")},
         {"missing-key", table(0, 0, R"([{"key":"a","en":"A"},{"en":"B"}])")},
         {"not-objects", table(0, 9, R"([1,"two",[3]])")},
         {"object-root", table(0, 0, R"({"r":{"key":"k","en":"Crème"}})")},
         {"utf16-surrogate", table(1, 0, std::string("[\0{\0\"\0k\0e\0y\0\"\0:\0\"\0\x00\xd8\"\0}\0]\0", 26))},
         {"no-container", table(0, 0, "plain words")}});
}

// The synchronisation scene's downloaded profiles (FuzzProfileSync.cpp): a byte picking the local play
// time, then the server's profile text.
bool WriteProfileSyncSeeds(const std::string& root)
{
    auto reply = [](char local, const std::string& body) { return std::string(1, local) + body; };
    const std::string account = R"({"account":{"lastSaveDay":"46095","playTime":"7300","softCurrency":"12345",)"
                                R"("hardCurrency":"7"},"garage":{"cars":[{},{}]}})";
    return WriteTexts(root, "profile_sync",
                      {{"newer", reply(1, account)},
                       {"equal", reply(2, account)},
                       {"no-play-time", reply(1, R"({"account":{},"garage":{}})")},
                       {"not-an-object", reply(0, "[1, 2]")},
                       {"day-beyond-the-calendar",
                        reply(0, R"({"account":{"lastSaveDay":"2147483647","playTime":"9"}})")},
                       {"nan-play-time", reply(5, R"({"account":{"playTime":"NaN"}})")}});
}

// Stored owned cars: a whole car as the writer leaves it, the members alone, and damaged members.
bool WriteGarageCars(const std::string& root)
{
    const std::string model = std::string("\"model\":\"") + game::texts::kCarName02 + "\"";
    return WriteTexts(
        root, "garage_car",
        {{"whole",
          "{\"brand\":\"Kazeno\"," + model +
              ",\"bodyFinish\":\"x\",\"bodyKit\":\"" + game::texts::kCarName02 +
              "\",\"frontTyre\":\"1\",\"level0\":\"2\",\"level7\":\"3\",\"upgrades\":{\"a\":{\"b\":\"b\"}},"
              "\"setupValue\":\"50\",\"tuning\":\"0.4\",\"finalDrive\":\"4.1\","
              "\"gearRatios\":[\"-3\",\"3.2\",\"3.2\",\"2\"]}"},
         {"in-element", "{\"car\":{" + model + "}}"},
         {"model-only", "{" + model + "}"},
         {"bad-numbers", "{" + model + ",\"level3\":\"12.5\",\"setupFactor\":\"abc\",\"gearRatios\":[\"x\"]}"},
         {"shapes", "{" + model + ",\"gearRatios\":{},\"upgrades\":[\"a\"],\"bodyKit\":[]}"},
         {"unknown-model", "{\"model\":\"nobody\"}"}});
}

// Challenge files: a record as the player's file holds it, each known track, a file of exactly the
// documents reader's limit and one byte over it (refused), and 10^5 records within the limit.
bool WriteChallengeTexts(const std::string& root)
{
    const std::string record = "player|quarry|12.5";
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "r|quarry~"; // 900 000 bytes: within the limit
    std::string atLimit = record + "~";
    atLimit.resize(static_cast<size_t>(game::kDocumentsTextLimit), 'z');
    std::string overLimit = atLimit + "z";
    return WriteTexts(root, "challenge_text",
                      {{"one-record", record},
                       {"two-records", record + "~player|harbour|9"},
                       {"paddock", "x|paddock"},
                       {"pineridge", "x|pineridge~"},
                       {"at-the-limit", atLimit},
                       {"over-the-limit", overLimit},
                       {"many-records", many}});
}

// Ghost recordings: a whole text as the recorder writes it (a header holding the letter s), a header alone,
// no terminator, short and long records, values the reader refuses, frame times equal and out of order,
// many records and one very long value.
bool WriteGhostTexts(const std::string& root)
{
    const auto record = [](int count, const std::string& value)
    {
        std::string text = "s";
        for (int i = 0; i < count; ++i)
            text += "_" + value;
        return text;
    };
    const std::string header = "KavraRacing|Sunset Hills|Sprint S2|kits|gloss|satin\n";
    std::string whole = header;
    for (int i = 0; i < 5; ++i)
        whole += "s_" + std::to_string(i * 0.08) + "_1.5_-0.25_3E+07_350_10_359.9" +
                 record(31, "0.3333333").substr(1);
    std::string many = header;
    for (int i = 0; i < 20000; ++i)
        many += record(38, std::to_string(i));
    return WriteTexts(root, "ghost_text",
                      {{"whole", whole},
                       {"header-only", header},
                       {"no-terminator", "KavraRacing|a|b|c|d|e" + record(38, "1")},
                       {"short-record", header + record(38, "1") + record(37, "1")},
                       {"long-record", header + record(40, "2") + record(39, "3")},
                       {"not-a-number", header + record(38, "NaN")},
                       {"beyond-the-range", header + record(38, "1e39")},
                       {"letters", header + record(38, "abc")},
                       {"decimal-comma", header + record(38, "1,5")},
                       {"equal-times", header + record(38, "1") + record(38, "1") + record(38, "2")},
                       {"times-out-of-order", header + record(38, "3") + record(38, "1") + record(38, "2")},
                       {"tiny-values", header + record(38, "1E-45") + record(38, "-1.175494E-38")},
                       {"many-records", many},
                       {"huge-value",
                        header + "s_" + std::string(10 * 1024 * 1024, '7') + record(37, "1").substr(1)}});
}

// Stored profiles: a whole document as the profile writes it (account, options, a car, records and a
// control layout), the empty document, and damaged members.
bool WriteProfiles(const std::string& root)
{
    const std::string car = std::string("{\"car\":{\"model\":\"") + game::texts::kCarName02 +
                            "\",\"upgrades\":{\"a\":{\"b\":\"b\"}},\"finalDrive\":\"4.1\"}}";
    const std::string account = "\"account\":{\"reservedNumber\":\"0\",\"playerName\":\"Ren\","
                                "\"selectedCar\":\"0\",\"softCurrency\":\"1500\",\"hardCurrency\":\"3\","
                                "\"garageSlots\":\"4\",\"launches\":\"9\",\"playTime\":\"812.5\","
                                "\"lastSaveDay\":\"46000\",\"rated\":\"True\",\"noticeShown\":\"False\"}";
    const std::string options = "\"options\":{\"language\":\"2\",\"followCamera\":\"1\","
                                "\"tiltSensitivity\":\"30\",\"spareOption\":\"0.35\",\"cameraTilt\":\"1\"}";
    const std::string records =
        std::string("\"medals\":{\"career\":{\"career_series_1\":{\"standard\":{\"0\":{\"") +
        game::texts::kGoldKey + "\":\"" + game::texts::kMarkText +
        "\"}}}}},"
        "\"careerBests\":{\"career_series_1\":{\"0\":\"00:19:500\"}},\"trackMarks\":{\"quarry\":\"quarry\"},"
        "\"controlLayout\":{\"touchControls\":{\"tiltSet\":{\"brake\":{\"x\":\"-300\",\"width\":\"200\"}}}}";
    return WriteTexts(
        root, "profile",
        {{"whole", "{\"version\":\"KavraRacing\"," + account + "," + options + ",\"garage\":{\"cars\":[" +
                       car + "]}," + records + "}"},
         {"empty-document", "{}"},
         {"empty", ""},
         {"bad-values", "{\"account\":{\"softCurrency\":\"12.5\",\"selectedCar\":\"99\"},"
                        "\"options\":{\"cameraTilt\":\"7\"}," +
                            std::string("\"garage\":{\"cars\":[") + car + "]}}"},
         {"shapes", "{\"account\":[],\"medals\":\"x\",\"controlLayout\":{\"touchControls\":[1]}}"}});
}

// Files of the text-file store (mode byte 0) and track lightmap configurations (mode byte 1).
bool WriteTextFileStoreSeeds(const std::string& root)
{
    const std::string file(1, '\0'), config(1, '\1');
    return WriteTexts(root, "text_file_store",
                      {{"plain", file + "a ghost line\nand another"},
                       {"utf8-mark", file + "\xef\xbb\xbfmarked"},
                       {"utf16-le", file + std::string("\xff\xfeh\0i\0", 6)},
                       {"utf16-be-odd", file + std::string("\xfe\xff\0h\0i!", 7)},
                       {"utf32-le", file + std::string("\xff\xfe\0\0A\0\0\0", 8)},
                       {"cut-utf8", file + "ok\xe2\x82"},
                       {"config", config + "{\"count\": 3}"},
                       {"config-text", config + "{\"count\": \"abc\"}"},
                       {"config-none", config + "{\"other\": 1}"},
                       {"config-open", config + "{\"count\": [3"}});
}

// Tyre size texts of car specifications.
bool WriteTyreSizes(const std::string& root)
{
    return WriteTexts(root, "tyre_size",
                      {{"plain", "205/55R16"},
                       {"zr", "225/40ZR18"},
                       {"spaced", "245/40 R 18"},
                       {"no-slash", "205"},
                       {"no-separator", "205/55"},
                       {"no-rim", "205/55R"},
                       {"letters", "a/b R c"},
                       {"two-separators", "205/55R16R"},
                       {"exponent", "1e39/55R16"},
                       {"nul", std::string("205/55R16\0", 10)}});
}

// Device profiles.
bool WriteDeviceProfiles(const std::string& root)
{
    return WriteTexts(
        root, "device_profile",
        {{"every-key", "# a profile\nbase = iphone6plus\nmodel = iPad5,3\nsystem-name = iPhone OS\n"
                       "system-version = 9.3\ndevice-name = Pit\nvendor-uuid = none\nidiom = pad\n"
                       "screen-points = 768x1024\nscale = 2\ngyroscope = no\naccelerometer = yes\n"
                       "reachability = 0x40002\ntouch = no\n"},
         {"empty-texts", "model =\nsystem-version =\nreachability = unavailable\n"},
         {"bad-scale", "scale = 5\n"},
         {"bad-line", "screen-points\n"}});
}

// Data files of the social kit.
bool WriteGameKitData(const std::string& root)
{
    return WriteTexts(
        root, "gamekit_data",
        {{"every-member",
          R"({"available": true, "missingClasses": ["GKScore"], "systemVersion": "5.1", "authenticate": "ok",
              "delay": 0.1, "localPlayer": {"alias": "Me", "playerID": "G:1", "underage": true, "photo": null},
              "friends": ["G:2", "G:3"], "players": {"G:2": {"alias": "Two", "photo": "error"}},
              "achievementDescriptions": [{"identifier": "a", "title": "A", "hidden": true, "maximumPoints": 5,
                                           "image": "error"}],
              "achievements": {"a": {"percentComplete": 100, "lastReportedDate": 1.7e9}},
              "leaderboards": {"best": {"title": "Best", "maxRange": 4294967296,
                               "scores": [{"playerID": "G:2", "value": 4294967301, "rank": 1}],
                               "localPlayerScore": {"value": -1}}},
              "failures": ["loadPhoto"]})"},
         {"wrong-kinds", R"({"delay": -5, "friends": "G:2", "players": [1], "achievements": [], "leaderboards": 3})"},
         {"huge-numbers", R"({"delay": 1e308, "leaderboards": {"b": {"scores": [{"value": 1e300, "rank": 1e20}]}}})"},
         {"not-json", "{\"delay\": "}});
}

// Audio files for the audio kit's decoders: WAV (RIFF and RIFX, PCM and float), AIFF and AIFC.
Bytes AudioChunk(const char* id, const Bytes& body, bool bigEndian)
{
    Bytes out(id, id + 4);
    const uint32_t size = uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(bigEndian ? size >> (24 - 8 * i) : size >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0)
        out.push_back(0);
    return out;
}

Bytes AudioForm(const char* outer, const char* kind, std::initializer_list<Bytes> chunks, bool bigEndian)
{
    Bytes body(kind, kind + 4);
    for (const Bytes& chunk : chunks)
        body.insert(body.end(), chunk.begin(), chunk.end());
    return AudioChunk(outer, body, bigEndian);
}

Bytes WavFormat(int tag, int channels, uint32_t rate, int bits, bool bigEndian)
{
    const uint32_t align = uint32_t(channels * bits / 8);
    const uint32_t fields[] = {uint32_t(tag), uint32_t(channels), rate, rate * align, align, uint32_t(bits)};
    const int widths[] = {2, 2, 4, 4, 2, 2};
    Bytes out;
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < widths[f]; ++i)
            out.push_back(uint8_t(bigEndian ? fields[f] >> (8 * (widths[f] - 1 - i)) : fields[f] >> (8 * i)));
    return out;
}

bool WriteAudioClips(const std::string& root)
{
    SeedFolder seeds(root, "audio_decode");
    const Bytes pcm16 = {0, 0, 0, 0x40, 0, 0xc0, 0xff, 0x7f, 0, 0x80, 0x12, 0x34};
    seeds.Add("wav-16bit", AudioForm("RIFF", "WAVE", {AudioChunk("fmt ", WavFormat(1, 2, 44100, 16, false), false),
                                                      AudioChunk("data", pcm16, false)},
                                     false));
    seeds.Add("rifx-24bit", AudioForm("RIFX", "WAVE", {AudioChunk("fmt ", WavFormat(1, 1, 22050, 24, true), true),
                                                       AudioChunk("data", Bytes(pcm16.begin(), pcm16.end() - 3), true)},
                                      true));
    seeds.Add("wav-float", AudioForm("RIFF", "WAVE", {AudioChunk("LIST", Bytes{'x'}, false),
                                                      AudioChunk("fmt ", WavFormat(3, 1, 48000, 32, false), false),
                                                      AudioChunk("data", Bytes{0, 0, 0, 0x3f, 0, 0, 0x80, 0xbf}, false)},
                                     false));
    seeds.Add("wav-8bit", AudioForm("RIFF", "WAVE", {AudioChunk("fmt ", WavFormat(1, 1, 8000, 8, false), false),
                                                     AudioChunk("data", Bytes{0x80, 0xff, 0x00}, false)},
                                    false));
    // COMM of AIFF: channels, frames, bits, 48000 as an 80-bit float; AIFC adds the compression.
    const Bytes comm = {0, 1, 0, 0, 0, 6, 0, 16, 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0};
    Bytes ssnd = {0, 0, 0, 0, 0, 0, 0, 0};
    ssnd.insert(ssnd.end(), pcm16.begin(), pcm16.end());
    seeds.Add("aiff-16bit", AudioForm("FORM", "AIFF", {AudioChunk("COMM", comm, true), AudioChunk("SSND", ssnd, true)}, true));
    Bytes commSowt = comm;
    for (uint8_t c : {uint8_t('s'), uint8_t('o'), uint8_t('w'), uint8_t('t'), uint8_t(0), uint8_t(0)})
        commSowt.push_back(c);
    seeds.Add("aifc-sowt", AudioForm("FORM", "AIFC", {AudioChunk("COMM", commSowt, true), AudioChunk("SSND", ssnd, true)}, true));
    seeds.Add("raw-pcm", pcm16);
    // Compressed clips from the encoders the audio kit's tests use: a fifth of a second of a tone.
    std::vector<float> tone(9600);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(6.283185307179586 * 440.0 * double(i) / 48000.0));
    seeds.Add("ogg-tone", audiokittest::EncodeOgg(tone, 1, 48000, 0.1f));
    seeds.Add("mp3-tone", audiokittest::EncodeMp3(tone, 1, 48000, 64));
    return seeds.Ok();
}

// Host command lines (arguments after the program, each ended by a NUL).
bool WriteHostOptions(const std::string& root)
{
    SeedFolder seeds(root, "host_options");
    const std::pair<const char*, std::vector<const char*>> lines[] = {
        {"every-option", {"--bundle",   "b",         "--home",     "h",        "--device",
                          "ipad-air2",  "--api",     "gles2",      "--clock",  "real",
                          "--ticks",    "600",       "--script",   "s",        "--preferences",
                          "p",          "--capture", "--net",      "on",       "--open-urls",
                          "-BATCHMODE", "--",        "-automated", "-logFile", "x"}},
        {"metadata", {"--write-metadata", "m"}},
        {"cameras-and-fonts",
         {"--camera", "none", "--camera-access", "restricted", "--font-dir", "f", "--font-dir", "g"}},
        {"bad-camera-access", {"--camera-access", "sometimes"}},
        {"kits-unavailable", {"--video-share", "unsupported", "--ads", "unavailable", "--rating", "unavailable"}},
        {"ticks-and-frames", {"--ticks", "1", "--frames", "2"}},
        {"bad-count", {"--frames", "2147483648"}},
        {"missing-value", {"--bundle"}},
    };
    for (const auto& [name, arguments] : lines)
    {
        Bytes seed;
        for (const char* argument : arguments)
        {
            const Bytes text = Text(argument);
            seed.insert(seed.end(), text.begin(), text.end());
            seed.push_back(0);
        }
        seeds.Add(name, seed);
    }
    return seeds.Ok();
}

// Engine command lines, in the same form.
bool WriteEngineCommandLines(const std::string& root)
{
    SeedFolder seeds(root, "engine_command_line");
    const std::pair<const char*, std::vector<const char*>> lines[] = {
        {"switches", {"-batchmode", "-Automated"}},
        {"values", {"-logFile", "a", "b", "-logfile", "c", "-", "--x", "-nographics"}},
        {"no-options", {"plain", "words"}},
    };
    for (const auto& [name, arguments] : lines)
    {
        Bytes seed;
        for (const char* argument : arguments)
        {
            const Bytes text = Text(argument);
            seed.insert(seed.end(), text.begin(), text.end());
            seed.push_back(0);
        }
        seeds.Add(name, seed);
    }
    return seeds.Ok();
}

// The connection layer (FuzzWWWConnection.cpp): a limit byte, header lines, a NUL, the URL, a NUL, body
// bytes.
bool WriteConnectionSeeds(const std::string& root)
{
    SeedFolder seeds(root, "www_connection");
    const struct
    {
        const char* name;
        const char* headers;
        const char* url;
    } cases[] = {
        {"ok",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nSet-Cookie: a\r\nset-cookie: b\r\n"
         "X-Empty:\r\n\r\n",
         "http://user:p%40ss@127.0.0.1:8080/path?q=1#f"},
        {"continue-then-ok", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n",
         "https://localhost/"},
        {"redirect", "HTTP/1.1 302 Found\r\nLocation: /next?a=b\r\n\r\n", "http://[::1]:99/start"},
        {"downgrade", "HTTP/2 301\r\nlocation: http://example.com/\r\n\r\n", "https://example.com/"},
        {"challenge",
         "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"pit\"\r\n"
         "WWW-Authenticate: Digest realm=\"x\"\r\n\r\n",
         "http://127.0.0.2/secret"},
        {"folded", "HTTP/1.0 200\n  folded: line\n:no-name\nname only\n\n", "file:///tmp/x"},
        {"not-a-url", "", "no scheme at all"},
    };
    for (const auto& c : cases)
    {
        Bytes seed = {4};
        const Bytes headers = Text(c.headers);
        const Bytes url = Text(c.url);
        seed.insert(seed.end(), headers.begin(), headers.end());
        seed.push_back(0);
        seed.insert(seed.end(), url.begin(), url.end());
        seed.push_back(0);
        seed.insert(seed.end(), 300, 'b');
        seeds.Add(c.name, seed);
    }
    return seeds.Ok();
}

// The managed web API (FuzzWebAPI.cpp): a choice byte, then ten NUL-ended texts.
bool WriteWebAPISeeds(const std::string& root)
{
    SeedFolder seeds(root, "web_api");
    const struct
    {
        const char* name;
        uint8_t choices;
        std::vector<std::string> texts;
    } cases[] = {
        {"latin1-form-with-file",
         7,
         {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset='ISO-8859-1'; x=y\r\nX-Lap: 1\r\n",
          "caf\xe9 \x89PNG", "http://user:pw@127.0.0.1/lap?x=1#top", "name", "v\xc3\xa9lo & co", "shot.png",
          "image/png", "X-Score", "12", "iso-8859-1"}},
        {"utf8-url-form",
         0,
         {"HTTP/1.0 404 Not Found\nContent-Type: text/plain;charset=\"utf-8\"\n", "\xff\xfe bad utf-8 \xc3",
          "HTTPS://Host.Example:443/Path", "a b", "1+1=2", "", "", "Accept", "*/*", " UTF-8 "}},
        {"unknown-charset",
         1,
         {"content-type: text/plain; charset=klingon\r\n", "body", "ftp://x/y", "f", "v", "\r\n", "a\nb",
          "Bad Name", "x", "klingon"}},
        {"injected-header",
         2,
         {"HTTP/1.1 200 OK\r\n\r\n", "", "http://127.0.0.1/", "n", "v", "f", "t", "X-A", "1\r\nX-B: 2",
          "ascii"}},
    };
    for (const auto& c : cases)
    {
        Bytes seed = {c.choices};
        for (const std::string& text : c.texts)
        {
            seed.insert(seed.end(), text.begin(), text.end());
            seed.push_back(0);
        }
        seeds.Add(c.name, seed);
    }
    return seeds.Ok();
}

// Script field data (FuzzScriptFields.cpp): the script's index, then the fields of a new instance as the
// writer stores them, and with a few values set.
bool WriteScriptFieldSeeds(const std::string& root)
{
    SeedFolder seeds(root, "script_fields");
    if (!fuzz::StartScriptFieldRuntime())
        return false;
    for (size_t index = 0; index < fuzz::kScriptFieldClassCount; ++index)
    {
        ScriptingClassPtr klass = ftest::ClassOfScript(fuzz::kScriptFieldClasses[index]);
        ScriptingObjectPtr instance = nullptr;
        try
        {
            instance = NewConstructedScriptingObject(klass);
        }
        catch (const vantor::ManagedException&)
        {
            // BrokenScript's child raises in its constructor; its seed is the bare index.
        }
        Bytes seed = {uint8_t(index)};
        ByteArray fields(kMemTempAlloc);
        if (instance != nullptr && enginetest::WriteScriptFields(instance, klass, fields))
            seed.insert(seed.end(), fields.begin(), fields.end());
        seeds.Add(fuzz::kScriptFieldClasses[index], seed);
        if (std::strcmp(fuzz::kScriptFieldClasses[index], "PlainScript") == 0 && instance != nullptr)
        {
            auto* plain = static_cast<ftest::PlainScript*>(instance);
            plain->number = -7;
            plain->text = ScriptingStringNew("Lap \xc3\xa9");
            plain->position = {1.0f, -2.0f, 3.5f};
            ByteArray set(kMemTempAlloc);
            if (enginetest::WriteScriptFields(instance, klass, set))
            {
                Bytes filled = {uint8_t(index)};
                filled.insert(filled.end(), set.begin(), set.end());
                seeds.Add("PlainScript-filled", filled);
            }
        }
    }
    return seeds.Ok();
}

// UI kit label texts (FuzzUiKitText.cpp): the settings, then the text as UTF-16.
bool WriteUiKitTextSeeds(const std::string& root)
{
    SeedFolder seeds(root, "uikit_text");
    struct Seed
    {
        const char* name;
        uint8_t flags;
        uint16_t width, height;
        uint8_t maxLines, spacingX, spacingY;
        std::u16string text;
    };
    const Seed list[] = {
        {"wrap", 0x01 | (3 << 1), 100, 20, 0, 0, 0, u"aaaa bbbb cccc"},
        {"markup", 0x01, 200, 100, 0, 1, 2, u"[FF0000]red[-] [u]under[/u] [s]x[/s] [b]b[/b][i]i[/i] [FFFFFF80]a[-]"},
        {"link", 0x01 | (1 << 1) | (1 << 3), 80, 60, 2, 0, 4, u"go [url=http://a.b/c]ab cd[/url] ef\ngh"},
        {"malformed", 0x01, 100, 100, 0, 0, 0, u"[FFFFF]x [url=abc [-] [/u] [/url] [zz] [[u] [url=]"},
        {"missing-and-pairs", 0x01 | (2 << 1), 0, 0, 0, 0xFF, 0, u"q\u00e9AV\U0001F600\xD800x"},
        {"nan-width", 0x01 | (3 << 1), 0xFFFF, 0xFFFF, 0, 0, 0, u"one two three"},
        {"shrink", 0x01 | (2 << 3), 30, 8, 1, 0, 0x80, u"WWWW jjjj WWWW jjjj"},
    };
    for (const Seed& s : list)
    {
        Bytes seed = {s.flags, uint8_t(s.width & 0xff), uint8_t(s.width >> 8), uint8_t(s.height & 0xff),
                      uint8_t(s.height >> 8), s.maxLines, s.spacingX, s.spacingY};
        for (char16_t unit : s.text)
        {
            seed.push_back(uint8_t(unit & 0xff));
            seed.push_back(uint8_t(unit >> 8));
        }
        seeds.Add(s.name, seed);
    }
    return seeds.Ok();
}

// UI kit atlas tables (FuzzUiKitAssets.cpp): sprite records as the serializer writes them, then a look.
bool WriteUiKitSeeds(const std::string& root)
{
    SeedFolder seeds(root, "uikit_assets");
    if (!fuzz::StartUiKitRuntime())
        return false;
    ScriptingClassPtr klass = ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", "UISpriteData");
    if (klass == nullptr)
        return false;
    struct Record
    {
        const char* name;
        int32_t x, y, width, height, border, padding;
    };
    auto record = [&](const Record& r, Bytes& out) {
        auto* sprite = static_cast<uikit::UISpriteData*>(NewConstructedScriptingObject(klass));
        sprite->name = ScriptingStringNew(r.name);
        sprite->x = r.x;
        sprite->y = r.y;
        sprite->width = r.width;
        sprite->height = r.height;
        sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = r.border;
        sprite->paddingLeft = sprite->paddingRight = sprite->paddingTop = sprite->paddingBottom = r.padding;
        ByteArray fields(kMemTempAlloc);
        if (!enginetest::WriteScriptFields(sprite, klass, fields))
            return false;
        out.push_back(uint8_t(fields.size() & 0xff));
        out.push_back(uint8_t(fields.size() >> 8));
        out.insert(out.end(), fields.begin(), fields.end());
        return true;
    };
    auto u16 = [](Bytes& out, uint16_t value) {
        out.push_back(uint8_t(value & 0xff));
        out.push_back(uint8_t(value >> 8));
    };
    struct Seed
    {
        const char* name;
        std::vector<Record> records;
        uint8_t kind, fill;
        uint16_t amount;
        uint8_t invert;
        uint16_t width, height, textureWidth, textureHeight;
        uint8_t index;
    };
    const Seed list[] = {
        {"simple", {{"white", 0, 0, 8, 8, 0, 0}}, 0, 0, 0xffff, 0, 32, 32, 8, 8, 0},
        {"sliced", {{"frame", 0, 0, 32, 32, 8, 0}, {"dot", 32, 0, 4, 4, 0, 1}}, 1, 0, 0, 0, 200, 40, 64, 32, 0},
        {"tiled", {{"tile", 4, 4, 8, 8, 0, 0}}, 2, 0, 0, 0, 100, 30, 16, 16, 0},
        {"radial", {{"dial", 0, 0, 64, 64, 0, 2}}, 3, 4, 0x7fff, 1, 64, 64, 64, 64, 0},
        {"outside", {{"big", -8, 60, 100, 100, 50, 0}, {"big", 0, 0, 1, 1, 0, 0}}, 1, 0, 0, 0, 10, 10, 64, 64, 1},
    };
    bool ok = true;
    for (const Seed& s : list)
    {
        Bytes seed = {uint8_t(s.records.size() - 1)};
        for (const Record& r : s.records)
            ok = record(r, seed) && ok;
        seed.push_back(s.kind);
        seed.push_back(s.fill);
        u16(seed, s.amount);
        seed.push_back(s.invert);
        u16(seed, s.width);
        u16(seed, s.height);
        u16(seed, s.textureWidth);
        u16(seed, s.textureHeight);
        seed.push_back(s.index);
        seeds.Add(s.name, seed);
    }
    // A bitmap font's glyph records after a sprite: inside the sheet, and reaching past the sheet and past
    // the texture.
    ScriptingClassPtr glyphClass = ScriptingClassFromName(ScriptingFindAssemblyImage("KavraUiKit"), "", "UIGlyph");
    if (glyphClass == nullptr)
        return false;
    struct Glyph
    {
        int32_t codePoint, x, y, width, height, offsetX, offsetY, advance;
    };
    struct FontSeed
    {
        const char* name;
        std::vector<Glyph> glyphs;
        uint16_t frame[6]; // sheet x, y, width, height, texture width, height
    };
    const FontSeed fonts[] = {
        {"font", {{'A', 1, 1, 10, 12, 0, 2, 11}, {'b', 12, 1, 8, 14, 1, 0, 9}, {' ', 0, 0, 0, 0, 0, 0, 5}}, {0, 0, 64, 32, 64, 32}},
        {"font-outside", {{'A', 60, 30, 10, 12, -3, -2, -11}, {'?', -5, -5, 100000, 7, 0, 0, 7}, {-1, 0, 0, 1, 1, 0, 0, 1}},
         {48, 16, 64, 64, 64, 32}},
    };
    for (const FontSeed& f : fonts)
    {
        Bytes seed = {0};
        ok = record({"white", 0, 0, 8, 8, 0, 0}, seed) && ok;
        seed.insert(seed.end(), {0, 0, 0xff, 0xff, 0, 8, 0, 8, 0, 8, 0, 8, 0, 0});
        seed.push_back(uint8_t(f.glyphs.size()));
        for (const Glyph& g : f.glyphs)
        {
            auto* glyph = static_cast<uikit::UIGlyph*>(NewConstructedScriptingObject(glyphClass));
            glyph->codePoint = g.codePoint;
            glyph->x = g.x;
            glyph->y = g.y;
            glyph->width = g.width;
            glyph->height = g.height;
            glyph->offsetX = g.offsetX;
            glyph->offsetY = g.offsetY;
            glyph->advance = g.advance;
            ByteArray fields(kMemTempAlloc);
            ok = enginetest::WriteScriptFields(glyph, glyphClass, fields) && ok;
            u16(seed, uint16_t(fields.size()));
            seed.insert(seed.end(), fields.begin(), fields.end());
        }
        for (uint16_t value : f.frame)
            u16(seed, value);
        seeds.Add(f.name, seed);
    }
    return ok && seeds.Ok();
}

// The managed runtime's class records are built once, from the images registered by then (writing the
// metadata seed builds them for the engine's own images): a target whose seeds need a runtime of other
// images (the field image; the engine's and the kit's) writes them in a child.
bool WriteSeedsInChild(const std::string& root, bool (*write)(const std::string&), const char* what)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("fork");
        return false;
    }
    if (child == 0)
    {
        const bool written = write(root);
        std::fflush(nullptr);
        _exit(written ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "the %s seeds were not written\n", what);
        return false;
    }
    return true;
}
} // namespace

bool WriteSampleDataFolderInChild(const char* dataFolder)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("fork");
        return false;
    }
    if (child == 0)
    {
        bool written = false;
        if (InitializeStaticRuntime())
        {
            std::string error;
            written = sampledata::WriteSampleDataFolder(dataFolder, error);
            if (!written)
                std::fprintf(stderr, "sample data: %s\n", error.c_str());
        }
        std::fflush(nullptr);
        // The parent owns the process's exit work; the child's engine state goes with it.
        _exit(written ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        std::fprintf(stderr, "the sample data folder was not written\n");
        return false;
    }
    return true;
}

namespace
{
// Cooked cloth meshes of the cloth_mesh target (FuzzClothMesh.cpp): a pick byte, then the cooked bytes
// (written through the cooked-mesh seeds' in-memory stream).
bool WriteClothMeshes(const std::string& root)
{
    SeedFolder seeds(root, "cloth_mesh");
    // A 4 x 4 grid over the box top, a closed tetrahedron and one triangle.
    std::vector<float> grid;
    std::vector<uint16_t> gridIndices;
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            grid.insert(grid.end(), {-0.6f + 0.4f * float(x), 0.5f, -0.6f + 0.4f * float(z)});
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
        {
            const uint16_t a = uint16_t(z * 4 + x), b = uint16_t(a + 1), c = uint16_t(a + 4), d = uint16_t(c + 1);
            gridIndices.insert(gridIndices.end(), {a, c, b, b, c, d});
        }
    const std::vector<float> tetrahedron = {0, 1, 0, -1, -1, -1, 1, -1, -1, 0, -1, 1};
    const std::vector<uint16_t> tetrahedronIndices = {0, 2, 1, 0, 3, 2, 0, 1, 3, 1, 2, 3};
    const std::vector<float> triangle = {0, 0.5f, 0, 1, 0.5f, 0, 0, 0.5f, 1};
    const std::vector<uint16_t> triangleIndices = {0, 1, 2};
    const struct
    {
        const char* name;
        uint8_t pick;
        const std::vector<float>* points;
        const std::vector<uint16_t>* indices;
        uint32_t flags;
    } meshes[] = {
        {"grid", 0, &grid, &gridIndices, 0},
        {"grid-tearable-hung", 5, &grid, &gridIndices, PhysicsKit::kClothMeshTearable},
        {"tetrahedron-pressure", 2, &tetrahedron, &tetrahedronIndices, 0},
        {"triangle-two-way", 12, &triangle, &triangleIndices, 0},
    };
    for (const auto& mesh : meshes)
    {
        PhysicsKit::ClothMeshDesc desc;
        desc.numVertices = uint32_t(mesh.points->size() / 3);
        desc.numTriangles = uint32_t(mesh.indices->size() / 3);
        desc.points = mesh.points->data();
        desc.triangles = mesh.indices->data();
        desc.triangleStrideBytes = 6;
        desc.flags = PhysicsKit::kClothMesh16BitIndices | mesh.flags;
        CookedBytes cooked;
        cooked.bytes.push_back(mesh.pick);
        if (!PhysicsKit::CookClothMesh(desc, cooked))
        {
            std::fprintf(stderr, "could not cook the %s cloth mesh\n", mesh.name);
            return false;
        }
        seeds.Add(mesh.name, cooked.bytes);
    }
    return seeds.Ok();
}
} // namespace

// Shader-description texts (FuzzShaderText.cpp): mode byte (renderer kind, or a scan from a state), text.
static bool WriteShaderTexts(const std::string& root)
{
    SeedFolder seeds(root, "shader_text");
    auto add = [&seeds](const char* name, uint8_t mode, const std::string& text) {
        Bytes bytes{mode};
        bytes.insert(bytes.end(), text.begin(), text.end());
        seeds.Add(name, bytes);
    };
    add("full", 8,
        "\xEF\xBB\xBFShader \"Seed/Full\" {\n"
        "Properties { [HideInInspector] _Color (\"Tint\", Color) = (1,1,1,1) _R (\"R\", Range(0,1)) = 0.5\n"
        "  _MainTex (\"Base\", 2D) = \"white\" { TexGen SphereMap } }\n"
        "Category { Tags { \"Queue\"=\"Transparent\" } Blend SrcAlpha OneMinusSrcAlpha\n"
        "SubShader { LOD 200 /* nested /* comment */ */ ZWrite Off Cull Front\n"
        "  Pass { Name \"BASE\" ColorMask RGB ZTest LEqual AlphaTest Greater [_R] Offset -1, -1\n"
        "    Material { Diffuse [_Color] Shininess 0.5 } Fog { Mode Exp2 Color (0,0,0,1) }\n"
        "    Stencil { Ref 1 Comp Always Pass Replace } BindChannels { Bind \"vertex\", vertex }\n"
        "    Program \"vp\" { SubProgram \"gles \" { Keywords { \"SPOT\" } Bind \"vertex\" Vertex\n"
        "      Vector 0 [_Color] Matrix 4 [_M] SetTexture 0 [_MainTex] 2D 0 \"!!GLES\n void main() {}\" } }\n"
        "    SetTexture [_MainTex] { Combine Texture * Primary Double, Texture } }\n"
        "  GrabPass { \"_Grab\" } UsePass \"Other/BASE\" } }\n"
        "Fallback \"Diffuse\", 1 CustomEditor \"Ed\" Dependency \"A\" = \"B\" }\n");
    add("minimal", 0, "Shader \"M\" { SubShader { Pass { } } }");
    add("queue-offsets", 0, "Shader \"Q\" { SubShader { Tags { \"Queue\"=\"Geometry+5\" \"IgnoreProjector\"=\"True\" } Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }");
    add("directives", 8, "#line 40\nShader \"D\" {\n#warning careful\n SubShader { Pass { } } }");
    add("scan-texture-block", 0x80 | (1 << 4), "Previous Alpha One - Texture Lerp(Constant) Dot3RGBA }");
    add("scan-color-mask", 0x80 | (7 << 4), "RGBA 0 Off Back");
    return seeds.Ok();
}

// Shader builds (FuzzShaderBuild.cpp): flags byte (bit 0 fixed function supported, bit 1 fixed
// dependencies), then the text; the fixtures "Fx/Base", "Fx/Shadow" and "Fx/Loop" answer look-ups by name.
static bool WriteShaderBuilds(const std::string& root)
{
    SeedFolder seeds(root, "shader_build");
    auto add = [&seeds](const char* name, uint8_t flags, const std::string& text) {
        Bytes bytes{flags};
        bytes.insert(bytes.end(), text.begin(), text.end());
        seeds.Add(name, bytes);
    };
    add("fixed-function", 1,
        "Shader \"Seed/FF\" { Properties { _Color (\"Tint\", Color) = (1,1,1,1) _MainTex (\"Base\", 2D) = "
        "\"white\" {} }\n SubShader { Tags { \"Queue\"=\"Transparent\" } Pass { Blend SrcAlpha "
        "OneMinusSrcAlpha SetTexture [_MainTex] { constantColor [_Color] combine texture * constant } } }\n"
        " Fallback Off }");
    add("use-pass-and-fallback", 1,
        "Shader \"Seed/Use\" { SubShader { UsePass \"Fx/Base/BASE\" GrabPass { } Pass { } }\n"
        " Fallback \"Fx/Shadow\" }");
    add("fixed-dependencies", 3,
        "Shader \"Seed/Dep\" { SubShader { Pass { } } Dependency \"Other\" = \"Fx/Base\" Fallback \"Fx/Loop\" }");
    add("no-fixed-function", 0, "Shader \"Seed/None\" { SubShader { Pass { } } }");
    return seeds.Ok();
}

// Shader texts drawn on the OpenGL ES 3.0 device (FuzzDeviceDraw.cpp): the fog-mode byte, then the text: a
// fixed-function pass with a texture stage, an unlit GLSL program under linear fog, and a pass of each kind.
static bool WriteDeviceDraws(const std::string& root)
{
    SeedFolder seeds(root, "device_draw");
    auto add = [&seeds](const char* name, uint8_t fogMode, const std::string& text) {
        Bytes bytes{fogMode};
        bytes.insert(bytes.end(), text.begin(), text.end());
        seeds.Add(name, bytes);
    };
    const std::string glsl = "#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
    const std::string program = "Program \"vp\" { SubProgram \"gles3 \" { \"!!GLES3\n" + glsl + "\" } }";
    add("texture-stage", 0, "Shader \"A\" { SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    add("glsl-linear-fog", 1,
        "Shader \"Seed/Unlit\" { Properties { _Color (\"C\", Color) = (1,0,0,1) } SubShader { Pass { Cull Off " +
            program + " } } }");
    add("both-kinds-exp2-fog", 3,
        "Shader \"Seed/Both\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _MainTex (\"T\", 2D) = \"white\" {} }"
        " SubShader { Pass { Color [_Color] SetTexture [_MainTex] { combine texture * primary } SetTexture [_MainTex] "
        "{ combine previous + texture } } Pass { Blend One One " +
            program + " } } }");
    return seeds.Ok();
}

// Light probes of the light_probes target (FuzzLightProbes.cpp): a position (x, y, z as u8 / 32 - 2) and
// a start cell (u8 - 1), then the stored form: the hand-built mesh of one tetrahedron and its four hull
// cells (linear and cubic sweeps), no cells, a single hull cell, a flat cell, and the mesh with one
// probe index and one neighbour out of range (checked after load: the asset keeps no cells).
bool WriteLightProbes(const std::string& root)
{
    SeedFolder seeds(root, "light_probes");
    auto* probes = static_cast<LightProbes*>(enginesetup::MakeInstance(ClassID::LightProbes, "Seed"));
    if (probes == nullptr)
        return false;
    auto stored = [&](const Bytes& choices) {
        ByteArray bytes(kMemTempAlloc);
        Bytes seed = choices;
        if (WriteObjectToByteArray(*probes, bytes, kTransferNone))
            seed.insert(seed.end(), bytes.begin(), bytes.end());
        return seed;
    };
    // 0.25 and -2 as u8 / 32 - 2.
    const Bytes inside = {72, 72, 72, 0};
    const Bytes outside = {0, 70, 74, 3};
    seeds.Add("empty", stored(inside));
    lightprobefixture::Build(*probes, -2);
    seeds.Add("tetrahedron-inside", stored(inside));
    seeds.Add("tetrahedron-outside", stored(outside));
    const Bytes mesh = stored(outside);
    lightprobefixture::Build(*probes, -1);
    seeds.Add("tetrahedron-cubic-hull", stored(outside));

    // The first cell's indices (0, 1, 2, 3) and neighbours (1, 2, 3, 4) in the stored bytes.
    const int32_t pattern[8] = {0, 1, 2, 3, 1, 2, 3, 4};
    size_t cellAt = 0;
    for (size_t at = 4; at + sizeof(pattern) <= mesh.size(); ++at)
        if (std::memcmp(&mesh[at], pattern, sizeof(pattern)) == 0)
        {
            cellAt = at;
            break;
        }
    if (cellAt != 0)
    {
        auto patched = [&](size_t field, int32_t value) {
            Bytes bytes = mesh;
            std::memcpy(&bytes[cellAt + field * 4], &value, 4);
            return bytes;
        };
        seeds.Add("probe-index-out-of-range", patched(0, 1000));
        seeds.Add("neighbour-out-of-range", patched(5, 77));
        seeds.Add("neighbour-negative", patched(6, -5));
    }

    DynamicArray<Vector3f> positions = probes->GetPositions();
    DynamicArray<LightProbeCoefficients> coefficients = probes->GetCoefficients();
    DynamicArray<Vector3f> rays = probes->GetHullRays();
    DynamicArray<LightProbeTetrahedron> single;
    single.push_back(probes->GetTetrahedra()[1]);
    single[0].neighbors[0] = single[0].neighbors[1] = single[0].neighbors[2] = single[0].neighbors[3] = -1;
    probes->SetData(positions, coefficients, std::move(single), rays);
    seeds.Add("single-hull-cell", stored(outside));
    DynamicArray<LightProbeTetrahedron> flat;
    LightProbeTetrahedron cell;
    cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = 3;
    for (float& value : cell.matrix.m)
        value = std::numeric_limits<float>::infinity();
    flat.push_back(cell);
    probes->SetData(std::move(positions), std::move(coefficients), std::move(flat), std::move(rays));
    seeds.Add("flat-cell", stored(inside));
    DestroySingleObject(probes);
    fuzz::ResetObjects();
    return seeds.Ok();
}

bool WriteFuzzSeeds(const char* folder, const char* sampleDataFolder)
{
    char pattern[] = "/tmp/kavra-seeds-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr)
    {
        std::fprintf(stderr, "could not create a temporary folder\n");
        return false;
    }
    const std::string scratch = made;
    const std::string root = folder;
    bool ok = WriteSeedsInChild(root, &WriteScriptFieldSeeds, "script field");
    ok = WriteSeedsInChild(root, &WriteUiKitSeeds, "UI kit") && ok;
    ok = WriteStoredFormsAndFiles(root) && ok;
    ok = WriteContainers(root) && ok;
    ok = WritePreferences(root, scratch) && ok;
    ok = WriteCacheInfo(root, scratch) && ok;
    ok = WriteMetadata(root, scratch) && ok;
    ok = WriteScenes(root) && ok;
    ok = WritePhysics2DSequences(root) && ok;
    ok = WritePhysics3DSequences(root) && ok;
    ok = WriteFormats(root) && ok;
    ok = WriteBlitter(root) && ok;
    ok = WriteTextures(root) && ok;
    ok = WriteJpegSource(root) && ok;
    ok = WriteImageCoding(root) && ok;
    ok = WriteOcclusionData(root) && ok;
    ok = WriteProceduralPackages(root) && ok;
    ok = WriteProceduralCacheFiles(root) && ok;
    ok = WriteSceneSettings(root) && ok;
    ok = WriteCookedMeshes(root) && ok;
    ok = WriteMetalLibraries(root) && ok;
    ok = WriteShaderBinaryCache(root) && ok;
    ok = WriteEventScripts(root) && ok;
    ok = WriteInfoPlists(root) && ok;
    ok = WriteJson(root) && ok;
    ok = WriteGameJson(root) && ok;
    ok = WriteAccountReplies(root) && ok;
    ok = WriteAccountStubRequests(root) && ok;
    ok = WriteLocalisationTables(root) && ok;
    ok = WriteTyreSizes(root) && ok;
    ok = WriteTextFileStoreSeeds(root) && ok;
    ok = WriteGarageCars(root) && ok;
    ok = WriteGhostTexts(root) && ok;
    ok = WriteChallengeTexts(root) && ok;
    ok = WriteProfiles(root) && ok;
    ok = WriteProfileSyncSeeds(root) && ok;
    ok = WriteUiKitTextSeeds(root) && ok;
    ok = WriteDeviceProfiles(root) && ok;
    ok = WriteGameKitData(root) && ok;
    ok = WriteCameraFrames(root) && ok;
    ok = WriteAudioClips(root) && ok;
    ok = WriteHostOptions(root) && ok;
    ok = WriteEngineCommandLines(root) && ok;
    ok = WriteConnectionSeeds(root) && ok;
    ok = WriteWebAPISeeds(root) && ok;
    ok = WriteClothMeshes(root) && ok;
    ok = WriteShaderTexts(root) && ok;
    ok = WriteShaderBuilds(root) && ok;
    ok = WriteDeviceDraws(root) && ok;
    if (sampleDataFolder != nullptr)
        ok = WriteSampleFiles(root, sampleDataFolder) && ok;
    ok = WriteMeshes(root) && ok;
    ok = WriteSprites(root) && ok;
    ok = WriteParticleSystems(root) && ok;
    ok = WriteLegacyParticles(root) && ok;
    ok = WriteFontFiles(root) && ok;
    ok = WriteRichTextSeeds(root) && ok;
    ok = WriteTextGeneratorSeeds(root) && ok;
    ok = WriteAnimationClips(root) && ok;
    ok = WriteComputeShaders(root) && ok;
    ok = WriteLightProbes(root) && ok;
    DeleteFileOrDirectory(scratch.c_str());
    return ok;
}
