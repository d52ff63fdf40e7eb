#pragma once

// The cube texture (class 89): six square power-of-two faces of one format, kept as the six images of a
// Texture2D and uploaded to the device as one cube texture, with the textures the faces came from and an
// edge smoothing that makes the faces meet without seams. Main thread only.

#include <vector>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

class Cubemap : public Texture2D
{
    DECLARE_OBJECT_CLASS(Cubemap, Texture2D)

    Cubemap(MemoryLabel label, ObjectCreateMode mode);
    ~Cubemap() override;

    // The Texture2D stored form, then "m_SourceTextures" (a vector of texture references).
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return 4; }

    // The faces of one cube: both sides one power of two ("Texture has non-power of two size", "Cubemap
    // faces must be square"); the image count is always 6.
    bool InitImages(int width, int height, TextureFormat format, int flags, int imageCount,
                    intptr_t nativeTexture = 0) override;
    // All six faces in one upload, no levels skipped, nothing scaled or padded; wrap becomes clamp. A cube
    // map without six square faces of its stored size is logged and not uploaded.
    void UploadImageData(bool fullUpload) override;
    void RebuildMipmaps() override;

    // Blends every mip level's face edges into their neighbours over `width` pixels (smooth step). Needs
    // a CPU copy with mip maps; nothing is uploaded.
    void SmoothEdges(int width);

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// Makes six float faces of size × size pixels of `channels` channels (rows from row 0) meet: the three
// pixels of each cube corner and the two of each shared edge get their average; with width 2 or more the
// rows inside each edge are pulled towards it over min(size / 2, width) pixels. Modes: 1 linear and 2
// smooth-step reduction by the edge's own change, 3 linear and 4 smooth-step blend towards the average;
// mode 0 or width 0 does nothing.
void SmoothCubeFaceSeams(float* const faces[6], int size, int channels, int mode, int width);
