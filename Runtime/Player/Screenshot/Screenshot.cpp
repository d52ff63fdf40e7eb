/*
 * Takes screenshot requests, captures the frame and passes the image to a background writer.
 * RequestScreenshot resolves the path and fills a single request slot; CapturePendingScreenshot
 * later reads the screen once, or renders n x n shifted passes and interleaves them.
 * WriteScreenshotImage then gives the image to one thread that converts, encodes and frees it.
 * SetScreenshotServices has to supply a device and a renderer first, otherwise a capture fails
 * with a logged error. The request and the services are plain globals without a lock; the writer
 * job carries its own path and image and reads neither.
 */
#include "Runtime/Player/Screenshot/Screenshot.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"
#include "Runtime/Player/Screenshot/ScreenshotServices.h"
#include "Runtime/Player/Screenshot/ScreenshotWriterQueue.h"

namespace
{
// Holds borrowed pointers. A null device or renderer makes Capture return null, while null
// textures merely skip the sharpening of a supersized capture.
ScreenshotServices gServices;

struct PendingRequest
{
    EngineString path;
    int superSize = 0;
    bool pending = false;
};
PendingRequest gRequest;

// Has its own copy of the path, because the request slot is emptied while the thread may still be
// writing.
struct WriterJob
{
    EngineString path;
    ScreenshotImage* image;
};

// One writer at a time; a new capture first waits for the previous file.
Thread gWriterThread;

// Owns the job and its image and frees both whether or not the file was written. It also runs
// directly on the caller's thread when no thread can be started, so it must not assume a thread of
// its own.
void* WriteScreenshotJob(void* userData)
{
    WriterJob* job = static_cast<WriterJob*>(userData);
    // Done here rather than at capture time to keep the work off the calling thread; dropping
    // alpha needs no second buffer.
    job->image->Reformat(ScreenshotImage::kFormatRGB24);
    if (!WriteScreenshotPNG(*job->image, job->path.c_str()))
        ErrorString("Failed to store screen shot");
    KAVRA_DELETE(job->image, kMemTexture);
    KAVRA_DELETE(job, kMemUtility);
    return nullptr;
}

// Pixel (c, r) of pass (i, j) goes to column c * n + i, row r * n + j, so the n * n passes
// together fill each result pixel exactly once. With n = 2 and a tile 100 wide, pixel (3, 2) of
// pass (1, 0) lands in column 7 of row 4, index 4 * 200 + 7 = 807.
void CopyTileInterleaved(const ScreenshotImage& tile, ScreenshotImage& result, int n, int i, int j)
{
    const int width = tile.GetWidth();
    const int height = tile.GetHeight();
    // Copies a pixel as one 32-bit value, so both images must be RGBA32.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(tile.GetPixels());
    uint32_t* dst = reinterpret_cast<uint32_t*>(result.GetPixels());
    const size_t resultWidth = static_cast<size_t>(result.GetWidth());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            dst[(static_cast<size_t>(r) * n + j) * resultWidth + static_cast<size_t>(c) * n + i] =
                src[static_cast<size_t>(r) * width + c];
}

// Kept by ID and looked up again before each use, so a camera that disappears between passes is
// skipped instead of being reached through a stale pointer.
struct RememberedCamera
{
    int instanceID;
    ScreenshotRect viewport;
};

struct RememberedTexture
{
    ScreenshotTexture* texture;
    float bias;
};

// Returns an image the caller owns, or null when memory runs out or a pass cannot be read.
ScreenshotImage* CaptureSuperSized(ScreenshotServices& services, const ScreenshotRect& window, int width,
                                   int height, int n)
{
    ScreenshotImage* result =
        KAVRA_NEW(ScreenshotImage, kMemTexture)(width * n, height * n, ScreenshotImage::kFormatRGBA32);
    ScreenshotImage tile(width, height, ScreenshotImage::kFormatRGBA32);
    // Leaves before any camera or texture has been changed, so there is nothing to restore.
    if (!result->IsValid() || !tile.IsValid())
    {
        KAVRA_DELETE(result, kMemTexture);
        return nullptr;
    }

    ScreenshotRenderer& renderer = *services.renderer;
    std::vector<int> cameraIDs;
    renderer.GetOnScreenCameras(cameraIDs);
    std::vector<RememberedCamera> cameras;
    for (int id : cameraIDs)
        if (ScreenshotCamera* camera = renderer.FindCamera(id))
            cameras.push_back(RememberedCamera{id, camera->GetNormalizedViewportRect()});

    // Each pass samples 1/n of a pixel: sharpen the texture lookups to match.
    std::vector<RememberedTexture> textures;
    int anisoMin = 1, anisoMax = 16;
    if (services.textures != nullptr)
    {
        std::vector<ScreenshotTexture*> all;
        services.textures->GetAllTextures(all);
        // Grows with the sampling density: n = 2 lowers the bias by 2 and n = 4 by 3, so a texture
        // with bias 0 is drawn with -3 in the latter case.
        const float biasDrop = 1.0f + std::log2(static_cast<float>(n));
        for (ScreenshotTexture* texture : all)
        {
            const float bias = texture->GetMipMapBias();
            textures.push_back(RememberedTexture{texture, bias});
            if (texture->HasMipMap())
                texture->SetMipMapBias(bias - biasDrop);
            texture->ApplySettings();
        }
        // The old limits have to be read before they are overwritten; they are put back after the
        // last pass.
        services.textures->GetAnisoLimits(anisoMin, anisoMax);
        services.textures->SetAnisoLimits(16, 16);
    }

    bool captured = true;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            for (const RememberedCamera& remembered : cameras)
            {
                ScreenshotCamera* camera = renderer.FindCamera(remembered.instanceID);
                if (camera == nullptr)
                    continue;
                // Starts each pass from the unshifted projection. Without it the offsets of
                // successive passes would add up.
                camera->ResetProjectionMatrix();
                const ScreenshotRect pixels = camera->GetPixelRect();
                Matrix4x4f projection = camera->GetProjectionMatrix();
                // Clip space is 2 units wide, so one pixel is 1 / (width * 0.5) and the offset
                // runs from -0.5 up to just under 0.5 pixels. With n = 4 and a width of 800, i = 0
                // gives -0.00125 and i = 3 gives 0.000625. The camera's own pixel rectangle is
                // used, so a camera covering part of the screen also shifts by the right fraction.
                const float dx =
                    (static_cast<float>(i) / static_cast<float>(n) - 0.5f) / (pixels.width * 0.5f);
                const float dy =
                    (static_cast<float>(j) / static_cast<float>(n) - 0.5f) / (pixels.height * 0.5f);
                // Both branches move the picture by -dx, -dy. An orthographic matrix has w = 1, so
                // its translation terms shift directly; in a perspective matrix elements 8 and 9
                // are multiplied by z and then divided by w = -z, which flips the sign.
                if (camera->IsOrthographic())
                {
                    projection[12] -= dx;
                    projection[13] -= dy;
                }
                else
                {
                    projection[8] += dx;
                    projection[9] += dy;
                }
                camera->SetProjectionMatrix(projection);
            }
            // Cameras come first and the GUI is drawn over them, in every pass, so each tile is a
            // complete frame.
            renderer.RenderOnScreenCameras();
            renderer.RepaintGUIAndOverlayCanvases();
            // A failed read only sets the flag; leaving the loop here with a return would skip the
            // restoring steps below.
            if (!services.device->CaptureScreenshot(static_cast<int>(window.x), static_cast<int>(window.y),
                                                    width, height, tile.GetPixels()))
                captured = false;
            CopyTileInterleaved(tile, *result, n, i, j);
        }

    // Runs after failed captures too, which is why the captured flag is tested only afterwards.
    if (services.textures != nullptr)
    {
        services.textures->SetAnisoLimits(anisoMin, anisoMax);
        for (const RememberedTexture& remembered : textures)
        {
            remembered.texture->SetMipMapBias(remembered.bias);
            remembered.texture->ApplySettings();
        }
    }
    for (const RememberedCamera& remembered : cameras)
        if (ScreenshotCamera* camera = renderer.FindCamera(remembered.instanceID))
        {
            // Removes the offset of the last pass.
            camera->ResetProjectionMatrix();
            camera->SetNormalizedViewportRect(remembered.viewport);
        }

    if (!captured)
    {
        // A pass that read nothing would leave a pattern of stale pixels.
        KAVRA_DELETE(result, kMemTexture);
        return nullptr;
    }
    return result;
}

// Returns an image from kMemTexture that the caller owns, or null on failure.
ScreenshotImage* Capture(int requestedSuperSize)
{
    ScreenshotServices& services = gServices;
    if (services.device == nullptr || services.renderer == nullptr)
        return nullptr;
    const ScreenshotRect window = services.renderer->GetWindowRect();
    const int width = static_cast<int>(window.width);
    const int height = static_cast<int>(window.height);
    // Rejects an empty window, for example, before any memory is requested.
    if (width <= 0 || height <= 0 || width > kMaxScreenshotDimension || height > kMaxScreenshotDimension)
        return nullptr;

    const int n = ClampScreenshotSuperSize(requestedSuperSize, width, height);
    // Requests below 2 mean a plain capture and are not reported. A factor of 8 on a 4000 pixel
    // wide screen warns that it was lowered to 4.
    if (n != requestedSuperSize && requestedSuperSize >= 2)
        WarningFormat("Screen shot supersize %d lowered to %d", requestedSuperSize, n);
    if (n >= 2)
        return CaptureSuperSized(services, window, width, height, n);

    ScreenshotImage* image =
        KAVRA_NEW(ScreenshotImage, kMemTexture)(width, height, ScreenshotImage::kFormatRGBA32);
    if (!image->IsValid() ||
        !services.device->CaptureScreenshot(static_cast<int>(window.x), static_cast<int>(window.y), width,
                                            height, image->GetPixels()))
    {
        KAVRA_DELETE(image, kMemTexture);
        return nullptr;
    }
    return image;
}
} // namespace

void SetScreenshotServices(const ScreenshotServices& services)
{
    gServices = services;
}

const ScreenshotServices& GetScreenshotServices()
{
    return gServices;
}

int ClampScreenshotSuperSize(int superSize, int width, int height)
{
    if (superSize < 2)
        return superSize < 1 ? 1 : superSize;
    int n = superSize < kMaxScreenshotSuperSize ? superSize : kMaxScreenshotSuperSize;
    const int largest = width > height ? width : height;
    // Integer division rounds down, so the longer side stays within the limit: 1920 x 1080 with
    // factor 16 gives 16384 / 1920 = 8, an image of 15360 x 8640. A side already above the limit
    // gives 0, which the return raises to 1.
    if (largest > 0 && n > kMaxScreenshotDimension / largest)
        n = kMaxScreenshotDimension / largest;
    return n < 1 ? 1 : n;
}

EngineString ResolveScreenshotPath(const char* path, const char* persistentFolder)
{
    if (path == nullptr || *path == '\0' || persistentFolder == nullptr || *persistentFolder == '\0')
        return EngineString();
    EngineString folder = NormalizePath(persistentFolder, false);
    // Trailing slashes would spoil the prefix test below, which expects the slash right after the
    // folder; a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();

    EngineString resolved;
    if (path[0] == '/')
    {
        resolved = NormalizePath(path, false);
        // The slash after the prefix matters: with the folder "/data/app", "/data/app/a.png"
        // passes but "/data/app2/a.png" does not. The length test comes first so that the index is
        // within the string.
        if (resolved.size() <= folder.size() + 1 || resolved.compare(0, folder.size(), folder) != 0 ||
            resolved[folder.size()] != '/')
            return EngineString();
    }
    else
    {
        const EngineString relative = NormalizePath(path, true);
        if (relative.empty())
            return EngineString();
        resolved = AppendPathName(folder, relative);
    }
    // A name is needed: "folder/" or "folder/sub/" names no file.
    if (resolved.back() == '/')
        return EngineString();
    return resolved;
}

bool RequestScreenshot(const char* path, int superSize)
{
    const EngineString persistent = GetPersistentDataPath();
    EngineString resolved = ResolveScreenshotPath(path, persistent.c_str());
    if (resolved.empty())
    {
        ErrorFormat("Screen shot path '%s' must name a file inside the persistent data folder",
                    path != nullptr ? path : "");
        return false;
    }
    // Written only once the path is accepted, so a refused request leaves an earlier pending one
    // untouched.
    gRequest.path = resolved;
    gRequest.superSize = superSize;
    gRequest.pending = true;
    return true;
}

bool IsScreenshotPending()
{
    return gRequest.pending;
}

void CapturePendingScreenshot()
{
    if (!gRequest.pending)
        return;
    ScreenshotImage* image = Capture(gRequest.superSize);
    if (image != nullptr)
    {
        WriteScreenshotImage(image, gRequest.path.c_str());
    }
    else
        ErrorString("Failed to capture screen shot");

    // The writer job has its own copy of the path by now, so the slot can be emptied.
    gRequest.path.clear();
    gRequest.path.shrink_to_fit();
    gRequest.superSize = 0;
    gRequest.pending = false;
}

void WriteScreenshotImage(ScreenshotImage* image, const char* path)
{
    if (image == nullptr)
        return;
    WriterJob* job = KAVRA_NEW(WriterJob, kMemUtility)();
    job->path = path != nullptr ? path : "";
    job->image = image;
    // The one Thread object is reused, so its previous run must have ended before it starts again.
    // The caller blocks here if the last file is still being written.
    gWriterThread.WaitForExit(true);
    gWriterThread.SetName("KavraScreenshot");
    if (!gWriterThread.Run(&WriteScreenshotJob, job))
    {
        // Without a thread the file is written here rather than lost.
        WriteScreenshotJob(job);
    }
}

void WaitForScreenshotWriter()
{
    // The thread here and the capture queues are separate writers, so both are waited for.
    gWriterThread.WaitForExit(true);
    FlushScreenshotWriterQueues();
}
