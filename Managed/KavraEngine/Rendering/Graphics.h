#pragma once

// The graphics services not tied to one component: KavraEngine.Graphics (blits, the active target,
// random-write targets, indirect draws), GL (immediate mode, saved matrices, clears), Screen, and the
// scene-wide RenderSettings and LightmapSettings with LightmapData; Resolution and Particle only carry
// data. Every member but those of the data classes is one internal call.

#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
struct ComputeBuffer;
struct Material;
struct RenderTexture;
struct Texture;
struct Texture2D;

enum class MeshTopology : int32_t
{
    Triangles = 0,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

enum class LightmapsMode : int32_t
{
    Single = 0,
    Dual = 1,
    Directional = 2,
};

enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};

struct Graphics : vantor::Object
{
    VANTOR_DECLARE_CLASS(Graphics);

    // Refused in the log without compute and indirect-draw support or without a device buffer.
    static void DrawProceduralIndirect(MeshTopology topology, ComputeBuffer* bufferWithArgs, int32_t argsOffset);
    // The source over the whole destination (null: the screen).
    static void Blit(Texture* source, RenderTexture* dest);
    // Through every pass of the material, the destination left active.
    static void Blit(Texture* source, RenderTexture* dest, Material* mat);
    // Through one pass (-1: every pass).
    static void Blit(Texture* source, RenderTexture* dest, Material* mat, int32_t pass);
    static void Internal_BlitMaterial(Texture* source, RenderTexture* dest, Material* mat, int32_t pass,
                                      bool setRT);
    // Null: the screen.
    static void SetRenderTarget(RenderTexture* rt);
    static void Internal_SetRT(RenderTexture* rt, int32_t mipLevel, int32_t face);
    // A released buffer raises System.NullReferenceException "GetRef".
    static void SetRandomWriteTarget(int32_t index, ComputeBuffer* uav);
    static void Internal_SetRandomWriteTargetBuffer(int32_t index, ComputeBuffer* uav);
    static void ClearRandomWriteTargets();
};

struct GL : vantor::Object
{
    VANTOR_DECLARE_CLASS(GL);

    enum : int32_t
    {
        LINES = 1,
        TRIANGLES = 4,
        TRIANGLE_STRIP = 5,
        QUADS = 7,
    };

    static void Vertex3(float x, float y, float z);
    static void TexCoord2(float x, float y);
    // LINES, TRIANGLES, TRIANGLE_STRIP or QUADS; anything else raises KavraException and begins nothing.
    static void Begin(int32_t mode);
    static void End();
    // 0..1 over the target, depth -1..100.
    static void LoadOrtho();
    // The device's view, world and projection matrices saved (16 deep) and restored.
    static void PushMatrix();
    static void PopMatrix();
    // Depth 1.
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor);
    static void Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
    static void Internal_Clear(bool clearDepth, bool clearColor, Color backgroundColor, float depth);
    static void INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, Color* backgroundColor, float depth);
};

struct Screen : vantor::Object
{
    VANTOR_DECLARE_CLASS(Screen);

    static void set_showCursor(bool value);
    static void set_lockCursor(bool value);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static ScreenOrientation get_orientation();
    static void set_orientation(ScreenOrientation value);
    // Seconds; -1 never sleeps.
    static void set_sleepTimeout(int32_t value);
};

struct RenderSettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(RenderSettings);

    static float get_fogEndDistance();
    static void set_fogEndDistance(float value);
    static void set_ambientLight(Color value);
    static void INTERNAL_set_ambientLight(Color* value);
};

// One lightmap: the lightmap texture and the indirect one.
struct LightmapData : vantor::Object
{
    VANTOR_DECLARE_CLASS(LightmapData);

    Texture2D* m_Lightmap;
    Texture2D* m_IndirectLightmap;

    void set_lightmap(Texture2D* value);
};

struct LightmapSettings : vantor::Object
{
    VANTOR_DECLARE_CLASS(LightmapSettings);

    // A new array of new records.
    static vantor::ManagedArray* get_lightmaps();
    // Copied into the engine; a null element raises System.NullReferenceException and changes nothing.
    static void set_lightmaps(vantor::ManagedArray* value);
    // 0 to 3, else System.ArgumentException.
    static void set_lightmapsMode(LightmapsMode value);
};

struct Resolution
{
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_RefreshRate;

    int32_t get_width() const { return m_Width; }
    void set_width(int32_t value) { m_Width = value; }
    int32_t get_height() const { return m_Height; }
    void set_height(int32_t value) { m_Height = value; }
    int32_t get_refreshRate() const { return m_RefreshRate; }
    void set_refreshRate(int32_t value) { m_RefreshRate = value; }
};
static_assert(sizeof(Resolution) == 12);

struct Particle
{
    Vector3 m_Position;
    Vector3 m_Velocity;
    float m_Size;
    float m_Rotation;
    float m_AngularVelocity;
    float m_Energy;
    float m_StartEnergy;
    Color m_Color;

    Vector3 get_position() const { return m_Position; }
    void set_position(Vector3 value) { m_Position = value; }
    Vector3 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector3 value) { m_Velocity = value; }
    float get_energy() const { return m_Energy; }
    void set_energy(float value) { m_Energy = value; }
    float get_startEnergy() const { return m_StartEnergy; }
    void set_startEnergy(float value) { m_StartEnergy = value; }
    float get_size() const { return m_Size; }
    void set_size(float value) { m_Size = value; }
    float get_rotation() const { return m_Rotation; }
    void set_rotation(float value) { m_Rotation = value; }
    float get_angularVelocity() const { return m_AngularVelocity; }
    void set_angularVelocity(float value) { m_AngularVelocity = value; }
    Color get_color() const { return m_Color; }
    void set_color(Color value) { m_Color = value; }
};
static_assert(sizeof(Particle) == 60);
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::MeshTopology);
VANTOR_DECLARE_ENUM(kavraengine::LightmapsMode);
VANTOR_DECLARE_ENUM(kavraengine::ScreenOrientation);
