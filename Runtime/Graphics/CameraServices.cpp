#include "Runtime/Graphics/CameraServices.h"

namespace
{
IGraphicsCameraServices* s_CameraServices = nullptr;
} // namespace

void SetGraphicsCameraServices(IGraphicsCameraServices* services)
{
    s_CameraServices = services;
}

IGraphicsCameraServices* GetGraphicsCameraServices()
{
    return s_CameraServices;
}
