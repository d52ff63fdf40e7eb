#pragma once

// Lens flares: screen-space sprites drawn over a camera's image where a bright source is visible.
//
// A Flare asset (class 121) is a texture divided into a fixed layout of images and a list of elements,
// each an image of a size and colour placed along the line from the source's screen position (0) through
// the screen centre (1). A source (a LensFlare component, class 123, or a light with a flare) owns one slot
// of the process-wide FlareManager. Every camera with an enabled FlareLayer (class 124) has one
// brightness per slot, which fades in while a ray from the camera to the source is clear and out (at half
// the speed) while it is blocked; at the end of that camera's render the manager updates the brightnesses
// and draws every visible flare, one dynamic-buffer chunk per flare, with "Hidden/Internal-Flare".
// Main thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Graphics/Texture/Texture.h"

class VertexChannelBindings;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the source, 1 at the screen centre
    float m_Size = 0.5f;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 32;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", kMetaManagerSettings);
        transfer.Transfer(m_Position, "m_Position", kMetaManagerSettings);
        transfer.Transfer(m_Size, "m_Size", kMetaManagerSettings);
        transfer.Transfer(m_Color, "m_Color", kMetaManagerSettings);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

// One vertex of a flare chunk: position, colour, texture coordinate 0 (channels 0x0D).
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

// An image of a flare texture, texture coordinates with v measured from the top.
struct FlareImageRect
{
    float uMin, uMax, vMin, vMax;
};

// The rectangle of image k in layout (0, 1, or n >= 2 for an (n - 1) x (n - 1) grid), inset by (iu, iv);
// false for a negative layout and for an image past the layout's last (layout 0 holds 5 images, layout 1
// holds 11, layout n holds (n - 1)^2).
bool GetFlareImageRect(int layout, uint32_t imageIndex, Vector2f inset, FlareImageRect& rect);

class Flare : public NamedObject
{
    DECLARE_OBJECT_CLASS(Flare, NamedObject)

    // No elements, no texture, layout 0, fog on, inset 0.
    Flare(MemoryLabel label, ObjectCreateMode mode);
    ~Flare() override;

    // One element {image 0, position 0, size 0.5, colour (1, 1, 1, 0), light colour, zoom, fade}.
    void Reset() override;
    // The half-texel inset is recomputed from the texture at the next draw.
    void OnAfterLoad(int mode) override;

    // Stored form after NamedObject's: "m_FlareTexture", "m_TextureLayout", "m_Elements", "m_UseFog".
    DECLARE_OBJECT_SERIALIZE()

    DynamicArray<FlareElement>& GetElements() { return m_Elements; }
    const DynamicArray<FlareElement>& GetElements() const { return m_Elements; }
    PPtr<Texture> GetTexture() const { return m_FlareTexture; }
    void SetTexture(PPtr<Texture> texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }
    Vector2f GetHalfTexelInset() const { return m_HalfTexelInset; }

    // Writes 4 vertices per drawable element (an image inside the layout) for a source at camera-space
    // position p with the slot's colour and the brightness (fog already applied); returns the vertices
    // written. out has room for 4 x element count.
    int BuildVertices(const Vector3f& p, const ColorRGBAf& slotColor, float brightness, Vector2f inset,
                      FlareVertex* out) const;

    // Draws the elements as one chunk of quads: nothing without a texture of positive size or without
    // room in the dynamic buffer. The scene fog dims the flare when m_UseFog is set.
    void Render(const Vector3f& p, const ColorRGBAf& slotColor, const VertexChannelBindings& channels,
                float brightness);

private:
    DynamicArray<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout = 0;
    bool m_UseFog = true;
    // Half the texture's texel size; -1 = not yet computed. Not stored.
    Vector2f m_HalfTexelInset{0.0f, 0.0f};
};

struct FlareEntry
{
    ColorRGBAf color;
    Vector3f position{0.0f, 0.0f, 0.0f}; // world position, or the forward direction of a directional source
    int flare = 0;                       // instance ID of the Flare asset; 0 = none
    uint32_t layerMask = 0xFFFFFFFFu;    // 1 << the source's layer
    uint32_t ignoreLayers = 0xFFFFFFFFu; // layers that do not block the flare
    float brightness = 0.0f;
    float fadeSpeed = 3.0f; // brightness change per second
    bool directional = false;
    bool used = false;
};

class FlareManager
{
public:
    // The first free slot, else a new one; every camera's brightness for it is 0.
    int AddFlare();
    // Overwrites the slot's fields; nothing for a free or unknown slot. A NaN brightness or fade speed
    // counts as 0.
    void UpdateFlare(int handle, int flareInstanceID, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    // Frees the slot for reuse; nothing for a free or unknown slot.
    void DeleteFlare(int handle);

    // The camera's brightness list becomes one 0 per slot; removing erases it.
    void AddCamera(int cameraInstanceID);
    void RemoveCamera(int cameraInstanceID);

    // Fades the brightnesses of the camera toward the visibility of each source (a ray cast toward it
    // through the ray-cast module; none means visible) over deltaTime seconds.
    void Update(const Camera& camera, float deltaTime);
    // The current camera's update (over the time manager's frame delta), then its flares drawn.
    void RenderFlares();

    const std::vector<FlareEntry>& GetSlots() const { return m_Slots; }
    // Null when the camera has no list.
    const std::vector<float>* GetCameraBrightness(int cameraInstanceID) const;
    // Frees everything (class clean-up).
    void Clear();

private:
    std::map<int, std::vector<float>> m_CameraBrightness;
    std::vector<FlareEntry> m_Slots;
};

FlareManager& GetFlareManager();

// Draws the lens flares for the camera when its game object has an enabled FlareLayer.
void RenderCameraLensFlares(Camera& camera);

// The name ID of the global texture "_FlareTexture".
int FlareTextureName();

class LensFlare : public Behaviour
{
    DECLARE_OBJECT_CLASS(LensFlare, Behaviour)

    LensFlare(MemoryLabel label, ObjectCreateMode mode);
    ~LensFlare() override;

    // The "OnTransformChanged" handler, the "_FlareTexture" name, the lights' halo and flare calls.
    static void InitializeClass();
    static void CleanupClass();

    // Colour (1, 1, 1, 0), brightness 1, fade speed 3, ignore layers 6 (layers 1 and 2), positional.
    void Reset() override;
    void OnAfterLoad(int mode) override;

    // Stored form after Behaviour's: "m_Flare", "m_Color", "m_Brightness", "m_FadeSpeed",
    // "m_IgnoreLayers", "m_Directional".
    DECLARE_OBJECT_SERIALIZE()

    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare);
    ColorRGBAf GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetBrightness() const { return m_Brightness; }
    void SetBrightness(float brightness);
    float GetFadeSpeed() const { return m_FadeSpeed; }
    void SetFadeSpeed(float speed);
    uint32_t GetIgnoreLayers() const { return m_IgnoreLayers.m_Bits; }
    void SetIgnoreLayers(uint32_t layers);
    bool GetDirectional() const { return m_Directional; }
    void SetDirectional(bool directional);
    // The manager slot; -1 = none.
    int GetFlareHandle() const { return m_FlareHandle; }

    // Copies the source's state into its slot (when it has one).
    void UpdateSlot();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    CameraLayerMask m_IgnoreLayers{6u};
    int m_FlareHandle = -1;
    bool m_Directional = false;
};

class FlareLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)

    FlareLayer(MemoryLabel label, ObjectCreateMode mode);
    ~FlareLayer() override;

    DECLARE_OBJECT_SERIALIZE()

protected:
    // The camera on the same game object gets (and loses) its brightness list.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int m_CameraID = 0;
};
