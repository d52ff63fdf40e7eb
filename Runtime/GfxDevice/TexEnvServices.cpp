/*
 * Keeps one process-wide pointer without owning it; the last setter call wins.
 */
#include "Runtime/GfxDevice/TexEnvServices.h"

namespace
{
ITexEnvServices* s_TexEnvServices = nullptr;
}

void SetTexEnvServices(ITexEnvServices* services)
{
    s_TexEnvServices = services;
}

ITexEnvServices* GetTexEnvServices()
{
    return s_TexEnvServices;
}
