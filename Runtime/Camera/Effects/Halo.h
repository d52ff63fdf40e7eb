#pragma once

// Halos: soft camera-facing glows around points. A Halo component (class 122) or a light with its halo
// on owns one record in the scene's HaloManager (class 127, manager-context slot 19), which the render
// manager draws as a camera renderable at queue 3000: all halos of a camera in one triangle strip of the
// dynamic vertex buffer with the hidden shader "Hidden/Internal-Halo". HaloLayer (class 125) marks a
// camera and does nothing of its own. Main thread only.

#include "Runtime/Camera/Effects/HaloGeometry.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"

struct CullResults;
namespace Kavra
{
class Material;
}

// The render queue position at which every camera draws the halos.
inline constexpr int kHaloRenderQueue = 3000;

class HaloManager : public LevelGameManager, public CameraRenderable
{
    DECLARE_OBJECT_CLASS(HaloManager, LevelGameManager)

    HaloManager(MemoryLabel label, ObjectCreateMode mode);
    // Leaves the render manager's renderables.
    ~HaloManager() override;

    // Class callbacks: the lights' halo calls reach the scene's manager from initialise to clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // Joins the render manager's renderables at queue 3000.
    void OnAfterLoad(int mode) override;

    // Stores nothing of its own.
    DECLARE_OBJECT_SERIALIZE()

    // A new record's handle (never one given before by this manager); 0 when the manager holds the most
    // halos one strip can draw.
    int AddHalo() { return m_Records.AddHalo(); }
    // Unknown and freed handles are ignored.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask)
    {
        m_Records.UpdateHalo(handle, position, color, size, layerMask);
    }
    void DeleteHalo(int handle) { m_Records.DeleteHalo(handle); }
    const std::vector<HaloRecord>& GetRecords() const { return m_Records.GetRecords(); }

    // Draws the halos of the current camera: nothing for a replacement-shader render, without records
    // or without the halo shader.
    void RenderRenderable(const CullResults& cullResults) override;

    // The hidden material of "Hidden/Internal-Halo" (hide flags 13), made on first use; null without the
    // shader.
    static Kavra::Material* GetHaloMaterial();

private:
    HaloRecordList m_Records;
    bool m_Registered = false;
};

// The scene's halo manager, or null.
HaloManager* GetHaloManagerPtr();

class Halo : public Behaviour
{
    DECLARE_OBJECT_CLASS(Halo, Behaviour)

    // Grey (128, 128, 128, 255), size 5.
    Halo(MemoryLabel label, ObjectCreateMode mode);
    ~Halo() override;

    // The "OnTransformChanged" handler.
    static void InitializeClass();

    void Reset() override;
    void OnAfterLoad(int mode) override;

    // Stored form after Behaviour's: "m_Color" (the packed colour, one 32-bit "rgba"), "m_Size".
    DECLARE_OBJECT_SERIALIZE()

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color);
    float GetSize() const { return m_Size; }
    void SetSize(float size);
    // The manager record; 0 = none.
    int GetHaloHandle() const { return m_HaloHandle; }

    // Copies position, colour, size and layer into the record (when there is one).
    void UpdateRecord();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;
    int m_HaloHandle = 0;
};

class HaloLayer : public Behaviour
{
    DECLARE_OBJECT_CLASS(HaloLayer, Behaviour)

    HaloLayer(MemoryLabel label, ObjectCreateMode mode);
    ~HaloLayer() override;

    DECLARE_OBJECT_SERIALIZE()

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
