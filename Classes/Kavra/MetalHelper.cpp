#include "Classes/Kavra/MetalHelper.h"

#include <atomic>

#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/NullSurfaceSteps.h"

namespace
{
std::atomic<uint32_t> s_MetalFrameCounter{0};
} // namespace

uint32_t GetMetalFrameCounter()
{
    return s_MetalFrameCounter.load();
}

void InitRenderingMTL()
{
    nullsurface::InitRenderingMTL();
}
void SetUpSystemBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::SetUpSystemBuffersMTL(surface);
}
void TearDownSystemBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::TearDownSystemBuffersMTL(surface);
}
void SetUpTargetBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::SetUpTargetBuffersMTL(surface);
}
void TearDownTargetBuffersMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::TearDownTargetBuffersMTL(surface);
}
void SetUpDepthBufferMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::SetUpDepthBufferMTL(surface);
}
void TearDownDepthBufferMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::TearDownDepthBufferMTL(surface);
}
void RegisterEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::RegisterEngineSurfacesMTL(surface);
}
void ReleaseEngineSurfacesMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::ReleaseEngineSurfacesMTL(surface);
}
void BeginDisplayFrameMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::BeginDisplayFrameMTL(surface);
}
void EndDisplayFrameMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::EndDisplayFrameMTL(surface);
}
void PrepareMainFrameMTL()
{
    s_MetalFrameCounter.fetch_add(1, std::memory_order_seq_cst);
    nullsurface::PrepareMainFrameMTL();
}
void FinishMainFrameMTL()
{
    nullsurface::FinishMainFrameMTL();
}
void PreparePresentMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::PreparePresentMTL(surface);
}
void PresentSurfaceMTL(KavraDisplaySurfaceMTL* surface)
{
    nullsurface::PresentSurfaceMTL(surface);
}
