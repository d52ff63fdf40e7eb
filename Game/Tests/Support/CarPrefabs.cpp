/*
 * Builds prefab hierarchies object by object through PrefabMaker, which wraps the caller's hooks
 * and makes the meshes, materials and sound clips they need. MakeCarPrefabs finishes the rig and
 * registers it, then does the same for the model, and ends with five bare objects;
 * MakeWheelPartPrefabs does the tyre, hub, angled part and rim. Objects get their engine
 * components before the scripts that sit beside them, and a prefab is registered only once its
 * children are in place. The clips are synthesised as WAV bytes in memory, so no audio files are
 * read.
 */
#include "Game/Tests/Support/CarPrefabs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/Sound/EngineSoundLayer.h"
#include "Game/Vehicle/Sound/ImpactSounds.h"
#include "Game/Vehicle/Sound/TyreSounds.h"
#include "Game/Vehicle/SurfaceProbe.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SpringJoint.h"

namespace gametest
{
namespace
{
constexpr float kPi = 3.14159265f;

// The name comes from the registered class, so the text given to addScript cannot drift from the
// C++ type used in Script.
template <class T> const char* ClassName()
{
    return vantor::ClassOf<T>()->name;
}

// The car's looping sounds: mono 16-bit WAV loops of half a second (every tone an integral number of
// cycles in it, so a loop joins itself), noise from a fixed generator so that every build writes the
// same bytes.
enum class LoopSound
{
    kEngineThrottle, // an 80 Hz buzz with its first three overtones
    kEngineCoast,    // the same tone, soft
    kSqueal,         // 880 Hz and 1320 Hz
    kRoll,           // low-passed noise, a rumble
    kSlide,          // raw noise, gravel
};
constexpr uint32_t kLoopRate = 22050;
// Half a second is 11025 frames. A tone joins itself only if its frequency times 0.5 is whole: 80
// Hz gives 40 cycles, 1320 Hz gives 660. An odd frequency such as 81 Hz would stop half way
// through a cycle and click.
constexpr uint32_t kLoopFrames = kLoopRate / 2;

// Returns a complete WAV file: a 44-byte header and 11025 two-byte samples, 22094 bytes in all.
// The same sound gives the same bytes on each call, since the noise seed is a local constant.
std::vector<uint8_t> LoopWav(LoopSound sound)
{
    std::vector<uint8_t> out;
    // Writes the low bytes of the value, lowest first, as WAV requires, whatever the byte order of
    // the machine. For example put(22050, 4) appends 0x22, 0x56, 0, 0.
    auto put = [&](uint32_t value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(value >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file: 36 remaining header bytes plus 22050
    // data bytes is 22086.
    put(36 + kLoopFrames * 2, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format block has 16 bytes: PCM, one channel, the frame rate, bytes per second, bytes per
    // frame and bits per sample. The rate times 2 and the 2 after it follow from mono 16-bit
    // samples, so a change of channels or depth must alter them and the two size fields together.
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(kLoopRate, 4);
    put(kLoopRate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(kLoopFrames * 2, 4);
    uint32_t noise = 0x2545F491u;
    // State of the rumble's low-pass filter; it has to live outside the loop because each sample
    // builds on the last.
    double low = 0.0;
    for (uint32_t i = 0; i < kLoopFrames; ++i)
    {
        const double t = double(i) / double(kLoopRate);
        const auto tone = [t](double hz) { return std::sin(6.283185307179586 * hz * t); };
        // The unsigned product wraps modulo 2^32, which is well defined and is what makes the
        // sequence repeatable. It advances on every frame, also for the tones that do not use it.
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits are used and mapped to the range from -1 up to but not including 1: 0
        // gives -1, 2^23 gives 0.
        const double white = double(noise >> 8) / double(1u << 23) - 1.0;
        double sample = 0.0;
        switch (sound)
        {
        case LoopSound::kEngineThrottle:
            // The weights add up to 2.08, so the peak cannot pass 0.3 * 2.08 = 0.624 and the tone
            // is never clipped.
            sample = 0.3 * (tone(80.0) + 0.5 * tone(160.0) + 0.33 * tone(240.0) + 0.25 * tone(320.0));
            break;
        case LoopSound::kEngineCoast:
            sample = 0.3 * (tone(80.0) + 0.2 * tone(160.0));
            break;
        case LoopSound::kSqueal:
            sample = 0.3 * (tone(880.0) + 0.5 * tone(1320.0));
            break;
        case LoopSound::kRoll:
            // Each step moves 5 percent of the way towards the new noise value, which damps fast
            // changes. That also makes the result quieter, hence the gain of 2 on the next line.
            low += 0.05 * (white - low);
            sample = 2.0 * low;
            break;
        case LoopSound::kSlide:
            sample = 0.3 * white;
            break;
        }
        // The clamp keeps the doubled rumble inside 16 bits; without it a large value would wrap
        // to the opposite sign. The casts through int16_t and uint16_t keep the two's complement
        // pattern: -1.0 becomes -32767, written as 0x01, 0x80.
        put(uint32_t(uint16_t(int16_t(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0)))), 2);
    }
    return out;
}

// Makes objects and assets for one build call and passes them to the hooks. It keeps a reference
// to the hooks, so they must outlive it, and its clip cache ends with it: a second build call
// makes its own clips.
class PrefabMaker
{
public:
    explicit PrefabMaker(const CarPrefabHooks& hooks) : m_Hooks(hooks) {}

    ::GameObject& Child(const char* name, ::GameObject* parent, const Vector3f& localPosition)
    {
        ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", nullptr);
        // The parent is set before the position, so the offset counts from the parent. Without a
        // parent the object is a root and the offset is its place in the world.
        if (parent != nullptr)
            object.GetTransform().SetParent(&parent->GetTransform());
        object.GetTransform().SetLocalPosition(localPosition);
        return object;
    }

    template <class T> T* Script(::GameObject& target)
    {
        // The cast is unchecked, so the hook must return an instance of the class it was asked
        // for. Callers fill in the fields afterwards, which means code that runs inside addScript
        // does not see them yet. Unlike makeMaterial and keepAsset, this hook may not be empty.
        return static_cast<T*>(m_Hooks.addScript(target, ClassName<T>()));
    }

    ::Mesh& NewMesh(const char* name)
    {
        auto* mesh = static_cast<::Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->OnAfterLoad(4);
        mesh->SetName(name);
        // The mesh is handed over while still empty and MeshOf fills it afterwards. A keepAsset
        // hook should therefore hold on to the object and read its geometry later.
        Keep(*mesh);
        return *mesh;
    }

    ::Mesh& MeshOf(const char* name, const std::vector<Vector3f>& vertices, const std::vector<uint32_t>& faces)
    {
        ::Mesh& mesh = NewMesh(name);
        mesh.SetVertices(vertices.data(), vertices.size());
        // The one submesh has to exist before the triangles are assigned to its index 0.
        mesh.SetSubMeshCount(1, false);
        mesh.SetTriangles(faces.data(), uint32_t(faces.size()), 0);
        return mesh;
    }

    // A box of half sizes h centred on c.
    ::Mesh& BoxMesh(const char* name, const Vector3f& h, const Vector3f& c = Vector3f(0.0f, 0.0f, 0.0f))
    {
        std::vector<Vector3f> v;
        // The bits of i choose the corner: bit 0 the x side, bit 1 the y side, bit 2 the z side.
        // Corner 5 (binary 101) lies at +x, -y, +z from the centre.
        for (int i = 0; i < 8; ++i)
            v.emplace_back(c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z));
        // Two triangles for each of the six sides, 36 indices into the eight shared corners. The
        // table depends on the bit order above.
        return MeshOf(name, v, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    }
    ::Mesh& CubeMesh(const char* name, float h) { return BoxMesh(name, Vector3f(h, h, h)); }

    ::Mesh& TyreMesh()
    {
        // The rings are 0.1 apart, from one edge of the tread to the other; the band stays open at
        // both ends.
        const float zs[7] = {-0.3f, -0.2f, -0.1f, 0.0f, 0.1f, 0.2f, 0.3f};
        std::vector<Vector3f> v;
        for (float z : zs)
            for (int k = 0; k < 12; ++k)
                v.emplace_back(0.3f * std::cos(float(k) * kPi / 6.0f), 0.3f * std::sin(float(k) * kPi / 6.0f),
                               z);
        std::vector<uint32_t> t;
        for (uint32_t ring = 0; ring < 6; ++ring)
            for (uint32_t k = 0; k < 12; ++k)
            {
                // One quad between two neighbouring rings: a and b on this ring, c and d straight
                // across on the next. The modulo closes the circle: in ring 0, k = 11 gives a =
                // 11, b = 0, c = 23, d = 12. The 72 quads make 144 triangles.
                const uint32_t a = ring * 12 + k, b = ring * 12 + (k + 1) % 12, c = a + 12, d = b + 12;
                t.insert(t.end(), {a, c, b, b, c, d});
            }
        return MeshOf("Tyre", v, t);
    }

    ::Object& Material(const char* name)
    {
        ::Object* material = nullptr;
        // There is no cache by name: every call asks the hook again or makes another bare
        // material. A hook that wants shared materials must return the same object itself, and
        // keepAsset then receives that object once per use.
        if (m_Hooks.makeMaterial)
            material = &m_Hooks.makeMaterial(name);
        else
        {
            material = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
            static_cast<NamedObject*>(material)->SetName(name);
        }
        Keep(*material);
        return *material;
    }

    // A game object with a mesh filter of the mesh and a renderer of one material per name.
    ::GameObject& Rendered(const char* name, ::GameObject* parent, ::Mesh& mesh,
                           std::initializer_list<const char*> materials)
    {
        ::GameObject& object =
            *CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        if (parent != nullptr)
            object.GetTransform().SetParent(&parent->GetTransform());
        object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh.GetInstanceID());
        Renderer* renderer = object.QueryComponent<Renderer>();
        // The slots are made before they are filled; index then follows the order of the names.
        renderer->SetMaterialCount(int(materials.size()));
        int index = 0;
        for (const char* material : materials)
            renderer->SetMaterialAtIndex(Material(material).GetInstanceID(), index++);
        return object;
    }

    // Called without a test for an empty function, so every user of the maker has to supply
    // addResource.
    void Resource(const char* path, ::Object& object) { m_Hooks.addResource(path, object); }

    // A 2D clip of the loop, decompressed on load (made once per sound).
    ::AudioClip& Clip(LoopSound sound, const char* name)
    {
        ::AudioClip*& clip = m_Clips[size_t(sound)];
        // The slot is a reference into m_Clips, so assigning it fills the cache. The name counts
        // only on the first call for a sound; later callers get the existing clip under its first
        // name.
        if (clip == nullptr)
        {
            clip = static_cast<::AudioClip*>(
                Object::CreateByClassID(ClassID::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
            clip->Reset();
            clip->SetName(name);
            clip->Set3D(false);
            clip->SetStreamMode(::AudioClip::kDecompressOnLoad);
            clip->SetType(AudioKit::kSoundTypeWAV);
            const std::vector<uint8_t> wav = LoopWav(sound);
            clip->SetAudioData(wav.data(), wav.size());
            // Unlike a mesh, the clip is handed over complete, with its audio data already set.
            Keep(*clip);
        }
        return *clip;
    }

    // An object with a looping source of the sound (the car's sound behaviours start it themselves); its
    // managed source.
    kavraengine::AudioSource* LoopingSource(::GameObject& holder, LoopSound sound, const char* clipName)
    {
        auto* source =
            static_cast<::AudioSource*>(AddComponent(holder, ClassID::AudioSource, nullptr, nullptr));
        source->SetClip(&Clip(sound, clipName));
        source->SetLoop(true);
        source->SetPlayOnAwake(false);
        // The game's scripts hold managed objects, so the native source is returned as its managed
        // wrapper.
        return static_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(source));
    }

private:
    void Keep(::Object& asset)
    {
        // keepAsset is optional; with none, the asset is simply made and used.
        if (m_Hooks.keepAsset)
            m_Hooks.keepAsset(asset);
    }

    // One slot per LoopSound value, indexed by the enum. A new sound needs a larger array.
    const CarPrefabHooks& m_Hooks;
    ::AudioClip* m_Clips[5] = {};
};

// The engine's two rpm bands and the three tyre sounds, each on a direct child of the body (where they
// find the drivetrain, the body's motion and, beside the body, the wheels).
void MakeCarSounds(PrefabMaker& make, ::GameObject& body)
{
    // The bands overlap between 3500 and 6000 rpm, where the low layer is marked to fade out and
    // the high one to fade in. Both layers have sources of their own but share the two engine
    // clips through the cache.
    for (const CarEngineBand& band : kCarEngineBands)
    {
        ::GameObject& layerObject = make.Child(band.name, &body, Vector3f(0.0f, 0.0f, 1.2f));
        auto* layer = make.Script<game::EngineSoundLayer>(layerObject);
        layer->throttleSource =
            make.LoopingSource(make.Child("Throttle", &layerObject, Vector3f(0.0f, 0.0f, 0.0f)),
                               LoopSound::kEngineThrottle, "EngineThrottle");
        layer->coastSource = make.LoopingSource(make.Child("Coast", &layerObject, Vector3f(0.0f, 0.0f, 0.0f)),
                                                LoopSound::kEngineCoast, "EngineCoast");
        layer->rpmBand = kavraengine::Vector2{band.low, band.high};
        layer->fadeIn = band.fadeIn;
        layer->fadeOut = band.fadeOut;
    }
    ::GameObject& squeal = make.Child(kCarSoundObjectNames[0], &body, Vector3f(0.0f, 0.0f, 0.0f));
    // The script and its source sit on the same object here, while an engine layer keeps its two
    // sources on child objects.
    make.Script<game::TyreSqueal>(squeal)->source =
        make.LoopingSource(squeal, LoopSound::kSqueal, "TyreSqueal");
    ::GameObject& roll = make.Child(kCarSoundObjectNames[1], &body, Vector3f(0.0f, 0.0f, 0.0f));
    make.Script<game::RollNoise>(roll)->source = make.LoopingSource(roll, LoopSound::kRoll, "RollNoise");
    ::GameObject& slide = make.Child(kCarSoundObjectNames[2], &body, Vector3f(0.0f, 0.0f, 0.0f));
    make.Script<game::SlideNoise>(slide)->source = make.LoopingSource(slide, LoopSound::kSlide, "SlideNoise");
}
} // namespace

CarPrefabRoots MakeCarPrefabs(const CarPrefabHooks& hooks, const char* modelPath, const CarPrefabOptions& options)
{
    PrefabMaker make(hooks);
    CarPrefabRoots roots;
    const Vector3f& at = options.position;
    // The order matters: index 1, the front right, is the one whose reference is mirrored below.
    static const char* const kNames[4] = {game::texts::kWheelNameFL, game::texts::kWheelNameFR,
                                          game::texts::kWheelNameRL, game::texts::kWheelNameRR};
    // Only the root stands at the requested position. Everything under it is placed relative to
    // its parent, so at the default height of -100 the body is at -99.5.
    roots.rig = &make.Child("RigPrefab", nullptr, at);
    ::GameObject& body = make.Child(game::texts::kCarBodyName, roots.rig, Vector3f(0.0f, 0.5f, 0.0f));
    AddComponent(body, ClassID::Rigidbody, nullptr, nullptr);
    AddComponent(body, ClassID::BoxCollider, nullptr, nullptr);
    // Kinematic bodies are not moved by forces, so the bare rig stays where it is put; the race
    // rig is left to the physics.
    body.QueryComponent<Rigidbody>()->SetIsKinematic(!options.raceRig);
    if (options.raceRig)
    {
        body.QueryComponent<Rigidbody>()->SetInterpolation(Rigidbody::kInterpolate);
        // The body's box stands clear of the road: the wheels carry the car.
        body.QueryComponent<BoxCollider>()->SetSize(Vector3f(1.7f, 0.6f, 4.0f));
        // With a height of 0.6 this spans 0.1 to 0.7 above the body's origin, or 0.6 to 1.2 above
        // the rig's root.
        body.QueryComponent<BoxCollider>()->SetCenter(Vector3f(0.0f, 0.4f, 0.0f));
    }
    // Added after the rigidbody and the box, so a script that starts at once in a running scene
    // finds both on its object.
    make.Script<game::BodyDynamics>(body);
    if (options.raceRig)
    {
        // The track map follows this marker, ahead of the body's middle.
        make.Child(game::texts::kCarMapMarkerName, &body, Vector3f(0.0f, 0.0f, 2.0f));
        // The collision sounds: two impacts and the object hit.
        ::GameObject& impacts = make.Child("Impacts", &body, Vector3f(0.0f, 0.0f, 0.0f));
        // The three holders share one name, so the sources are told apart by their place in this
        // list and not by a lookup.
        std::vector<kavraengine::AudioSource*> sources;
        for (int i = 0; i < 3; ++i)
        {
            ::GameObject& holder = make.Child("ImpactSound", &impacts, Vector3f(0.0f, 0.0f, 0.0f));
            sources.push_back(static_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(
                AddComponent(holder, ClassID::AudioSource, nullptr, nullptr))));
        }
        // The script goes on the parent once all three sources exist, and its fields take them in
        // the order they were made.
        auto* sounds = make.Script<game::ImpactSounds>(impacts);
        sounds->impactSourceA = sources[0];
        sounds->impactSourceB = sources[1];
        sounds->objectHitSource = sources[2];
        MakeCarSounds(make, body);
    }
    // The wheels are siblings of the body, not its children, and all four start at the body's own
    // local position. What ties a wheel to anything is its joints.
    for (int i = 0; i < 4; ++i)
    {
        ::GameObject& w = make.Child(kNames[i], roots.rig, Vector3f(0.0f, 0.5f, 0.0f));
        // Comes before the spring joint and the guide, since a joint acts on the rigidbody of its
        // own object.
        AddComponent(w, ClassID::Rigidbody, nullptr, nullptr);
        w.QueryComponent<Rigidbody>()->SetIsKinematic(!options.raceRig);
        AddComponent(w, ClassID::SphereCollider, nullptr, nullptr);
        static_cast<Kavra::SpringJoint*>(AddComponent(w, Kavra::SpringJoint::kClassID, nullptr, nullptr))
            ->SetEnableCollision(false);
        AddWheelGuide(w);
        // The waypoint driver's reference first (mirrored on the front right), then the pivot and spinner.
        ::GameObject& reference = make.Child("Reference", &w, Vector3f(0.0f, 0.0f, 0.0f));
        // A scale of -1 on x flips left and right for this one reference and leaves the wheel
        // itself unscaled.
        if (i == 1)
            reference.GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
        ::GameObject& pivot = make.Child(game::texts::kWheelPivotText, &w, Vector3f(0.0f, 0.0f, 0.0f));
        // The spinner hangs below the pivot, so it follows the pivot's rotation and can add its
        // own on top.
        make.Child(game::texts::kWheelSpinnerName, &pivot, Vector3f(0.0f, 0.0f, 0.0f));
        if (options.raceRig)
        {
            ::GameObject& marks = make.Child(game::texts::kSkidMarksChildName, &w, Vector3f(0.0f, 0.0f, 0.0f));
            AddComponent(marks, ClassID::MeshFilter, nullptr, nullptr);
            AddComponent(marks, ClassID::MeshRenderer, nullptr, nullptr);
            // Asked for once per wheel: without a makeMaterial hook the rig ends up with four
            // separate skid-mark materials, and likewise four for the smoke.
            marks.QueryComponent<Renderer>()->SetMaterialAtIndex(make.Material("SkidMark").GetInstanceID(), 0);
            make.Script<game::SkidMarks>(marks);
            ::GameObject& smoke = make.Child("Smoke", &w, Vector3f(0.0f, 0.0f, 0.0f));
            AddComponent(smoke, ClassID::ParticleSystem, nullptr, nullptr);
            AddComponent(smoke, ClassID::ParticleSystemRenderer, nullptr, nullptr);
            smoke.QueryComponent<Renderer>()->SetMaterialAtIndex(make.Material("TyreSmoke").GetInstanceID(),
                                                                 0);
            make.Script<game::TyreSmoke>(smoke);
        }
        // The wheel's scripts come last, when its body, collider, joints and children are all
        // there to be found.
        make.Script<game::TyreModel>(w);
        make.Script<game::CarWheel>(w);
        if (options.raceRig)
            make.Script<game::SurfaceProbe>(w);
    }
    // Placed on the root after the body and all four wheels, so the whole rig exists by the time
    // the controller is added.
    make.Script<game::CarController>(*roots.rig);
    if (options.raceRig)
        make.Script<game::WaypointDriver>(*roots.rig);
    // Registered only now, so a hook that copies or writes the object at once gets the complete
    // rig.
    make.Resource(game::texts::kRaceCarRigResource, *roots.rig);

    roots.model = &make.Child("CarModelPrefab", nullptr, at);
    make.Script<game::DisplayFlagComponent>(*roots.model);
    make.Script<game::BodyModelOffset>(*roots.model);
    ::Mesh& partMesh = make.CubeMesh("CarPart", 0.5f);
    ::Mesh& bodyMesh = options.carShapedBody
                           ? make.BoxMesh("CarBody", Vector3f(0.9f, 0.6f, 2.1f), Vector3f(0.0f, 0.6f, 0.0f))
                           : partMesh;
    // Compares the text and not the pointers. Just the part called "Body" takes the larger mesh;
    // the others share one unit cube, each with a material request of its own.
    for (const char* part : kCarModelPartNames)
        make.Rendered(part, roots.model, std::string(part) == "Body" ? bodyMesh : partMesh, {"ModelPaint"});
    // Both objects exist under either option, so a search by name succeeds; the option decides
    // only whether they carry a renderer.
    for (const char* name : {game::texts::kQualityObjectNameA, game::texts::kQualityObjectNameB})
        if (options.carShapedBody)
            make.Rendered(name, roots.model, partMesh, {"ModelPaint"});
        else
            make.Child(name, roots.model, Vector3f(0.0f, 0.0f, 0.0f));
    // Has to follow the loop over the parts, which makes the "Body" child looked up here. Renaming
    // that entry in kCarModelPartNames means changing this path and the mesh choice above as well.
    if (options.raceRig)
    {
        // The backfire's three sounds, which the body's backfire finds among the body's children (below
        // the body part: every direct child of the model has a renderer).
        ::Transform* bodyPart = roots.model->GetTransform().FindChildByPath("Body");
        ::GameObject& backfire = make.Child("Backfire", &bodyPart->GetGameObject(), Vector3f(0.0f, 0.3f, -2.1f));
        // The parent object sits at z = -2.1, the rear end of the car-shaped body, whose half
        // length is 2.1.
        std::vector<::AudioSource*> sources;
        for (int i = 0; i < 3; ++i)
        {
            ::GameObject& holder = make.Child("BackfireSound", &backfire, Vector3f(0.0f, 0.0f, 0.0f));
            sources.push_back(static_cast<::AudioSource*>(AddComponent(holder, ClassID::AudioSource, nullptr, nullptr)));
        }
        auto* set = make.Script<game::BackfireSoundSet>(backfire);
        // Here the list holds native sources, so each is converted to its managed wrapper as it is
        // assigned.
        set->first = static_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(sources[0]));
        set->second = static_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(sources[1]));
        set->third = static_cast<kavraengine::AudioSource*>(ScriptingWrapperForObject(sources[2]));
    }
    make.Resource(modelPath, *roots.model);

    // These five are roots with a transform and nothing else: enough to be loaded and
    // instantiated, with nothing to draw or simulate.
    roots.fitting = &make.Child("WheelFittingPrefab", nullptr, at);
    roots.companion = &make.Child("CompanionPrefab", nullptr, at);
    roots.extras = &make.Child("ExtrasPrefab", nullptr, at);
    roots.overlay = &make.Child("OverlayPrefab", nullptr, at);
    roots.attachment = &make.Child("AttachmentPrefab", nullptr, at);
    make.Resource(game::texts::kWheelFittingResource, *roots.fitting);
    make.Resource(game::texts::kBodyCompanionResource, *roots.companion);
    make.Resource(game::texts::kDefaultCarExtrasResource, *roots.extras);
    make.Resource(game::texts::kBodyOverlayResource, *roots.overlay);
    make.Resource(game::texts::kOffsetAttachmentResource, *roots.attachment);
    // The pointers are for the caller's use; nothing in this function destroys the objects behind
    // them.
    return roots;
}

// Shares no state with MakeCarPrefabs, so the two can run in either order. It takes no position:
// the rim's root stands at the world origin.
void MakeWheelPartPrefabs(const CarPrefabHooks& hooks, const char* rimPath)
{
    PrefabMaker make(hooks);
    ::GameObject& tyrePrefab = make.Rendered("TyrePrefab", nullptr, make.TyreMesh(), {"Rubber"});
    // The tyre already has its mesh when the shaper is added, because Rendered assigns the mesh
    // before it returns.
    make.Script<game::TyreMeshShaper>(tyrePrefab);
    make.Resource(game::texts::kTyreResource, tyrePrefab);
    make.Resource(game::texts::kHubPartResource,
                  make.Rendered("HubPrefab", nullptr, make.CubeMesh("Hub", 0.5f), {"Metal"}));
    make.Resource(game::texts::kAngledPartResource,
                  make.Rendered("CaliperPrefab", nullptr, make.CubeMesh("Caliper", 0.5f), {"Metal"}));
    ::GameObject& rimPrefab = make.Child("RimPrefab", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    // A half size of 0.5 gives both rim children an extent of 1, so scaling one by a diameter
    // yields that diameter.
    make.Rendered(game::texts::kSharpRimName, &rimPrefab, make.CubeMesh("RimSharpMesh", 0.5f), {"RimPaint"});
    make.Rendered(game::texts::kBlurDiscName, &rimPrefab, make.CubeMesh("RimBlurMesh", 0.5f), {"RimPaint"});
    // Registered after both children are attached, as they are what gives the rim something to
    // draw.
    make.Resource(rimPath, rimPrefab);
}
// The wheel must already have its rigidbody. MakeCarPrefabs ignores the returned joint; the
// reference lets other callers go on to connect or adjust it.
Kavra::ConfigurableJoint& AddWheelGuide(::GameObject& wheel)
{
    auto& guide = *static_cast<Kavra::ConfigurableJoint*>(
        AddComponent(wheel, Kavra::ConfigurableJoint::kClassID, nullptr, nullptr));
    guide.SetXMotion(Kavra::ConfigurableJoint::kLocked);
    // Of the six degrees of freedom only this one is left, so the wheel can travel up and down
    // while the spring joint beside it supplies the force.
    guide.SetYMotion(Kavra::ConfigurableJoint::kFree);
    guide.SetZMotion(Kavra::ConfigurableJoint::kLocked);
    // With all three rotations locked the wheel's rigidbody cannot roll or steer against what it
    // is joined to; such turning has to be shown on child objects.
    guide.SetAngularXMotion(Kavra::ConfigurableJoint::kLocked);
    guide.SetAngularYMotion(Kavra::ConfigurableJoint::kLocked);
    guide.SetAngularZMotion(Kavra::ConfigurableJoint::kLocked);
    // The collision setting belongs to each joint, so it is switched off here as well as on the
    // spring joint.
    guide.SetEnableCollision(false);
    return guide;
}
} // namespace gametest
