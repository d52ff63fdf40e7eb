#pragma once

// A camera's image filters: full-screen effects that scripts attach to the camera. Each receives the image
// rendered so far as its source texture and draws its result into a destination. Filters that asked to
// see only the opaque geometry run right after the opaque queues, all others after everything else; the
// images pass from filter to filter through temporary render textures of the pool, at most two of them
// alternating whatever the number of filters. Beside them the full-screen copy used by the filters and
// by the rest of the engine (the script's Graphics.Blit). Main thread only.

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"

class RenderTexture;
class Texture;
namespace Kavra
{
class Material;
}

// The process-wide state of the filter being drawn: while its render function runs (active), drawing
// into the chain's final target reuses the source's depth surface. Saved and restored around every
// DoRender, so that a filter that renders another camera sees its own state.
struct ImageFilterBlitState
{
    bool active = false;
    RenderTexture* source = nullptr;
    RenderTexture* final = nullptr;
};
ImageFilterBlitState& GetImageFilterBlitState();

class ImageFilters
{
public:
    ImageFilters();
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Into the after-opaque or the after-everything list by the index of the filter's behaviour among the
    // components of its game object (-1 off one): after the last entry whose index is not greater, at
    // the front when there is none.
    void AddImageFilter(const ImageFilter& filter);
    // Every entry of both lists with that behaviour and render function.
    void RemoveImageFilter(Object* behaviour, ImageFilterRenderFunction render);

    bool HasAfterOpaqueFilters() const { return !m_AfterOpaque.empty(); }
    bool HasAfterEverythingFilters() const { return !m_AfterEverything.empty(); }
    bool HasFilters() const { return HasAfterOpaqueFilters() || HasAfterEverythingFilters(); }
    const DynamicArray<ImageFilter>& GetAfterOpaqueFilters() const { return m_AfterOpaque; }
    const DynamicArray<ImageFilter>& GetAfterEverythingFilters() const { return m_AfterEverything; }

    RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
    RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
    RenderTexture* GetResultTarget() const { return m_ResultTarget; }
    // The target that holds the image once the after-opaque filters ran.
    RenderTexture* GetTargetTexture(bool intermediate, bool grab) const;

    // Before the camera renders: the first target (with depth) and the second (without) from the pool
    // when there is anything to run or intermediate is set. On a device without render textures of any
    // size, logs once per process and leaves the camera to render straight to its target.
    void Prepare(bool intermediate, bool hdr, int antiAliasing);
    // Runs the after-opaque (afterOpaque) or the after-everything list. finalTarget is the camera's own
    // target (null: the back buffer). The after-everything call gives both temporary targets back.
    void DoRender(RenderTexture* finalTarget, bool intermediate, bool afterOpaque, bool grab, bool hdr);

    // Whether the device allows the filters at all: render textures usable and of any size.
    static bool IsUsable();

    // The full-screen copy through the built-in copy material, every pass, destination made the target.
    static void Blit(Texture* source, RenderTexture* destination);
    // The full-screen copy through a material: destination null is the back buffer; pass -1 draws every
    // pass of the material, another pass outside the material logs "Invalid pass number for
    // Graphics.Blit" and draws nothing. Begins (and ends) a frame when the device is outside one.
    static void BlitMaterial(Texture* source, RenderTexture* destination, Kavra::Material* material, int pass,
                             bool setRenderTarget);
    // The built-in copy material from "Hidden/BlitCopy" (hide flags 13), made on first use; without the
    // shader the material draws with the error shader.
    static Kavra::Material* GetBlitCopyMaterial();

private:
    RenderTexture* ReplaceWithLDRTarget(RenderTexture* texture);
    void ReleaseTarget(RenderTexture* texture);

    DynamicArray<ImageFilter> m_AfterOpaque;
    DynamicArray<ImageFilter> m_AfterEverything;
    RenderTexture* m_FirstTarget = nullptr;
    RenderTexture* m_SecondTarget = nullptr;
    RenderTexture* m_ResultTarget = nullptr;
};

// The pool render texture of the filters: the camera's pixel size (half with halfWidth / halfHeight),
// depth format 2 with depth, the device's default HDR or default format, sRGB for an LDR target in linear
// colour space, the given sample count; its vertical texel size made positive. Null when the pool has
// none.
RenderTexture* CreateImageFilterTarget(bool withDepth, bool hdr, bool linear, int antiAliasing,
                                       bool halfWidth, bool halfHeight);

// Tests: the once-per-process message of Prepare may be logged again, and the copy shader is looked up
// again (its material made anew) on the next Blit.
void ResetImageFiltersForTests();
