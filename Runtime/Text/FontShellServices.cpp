/*
 * Keeps one process-wide copy of the shell's callback table, so an installed table need not
 * outlive the call.
 */
#include "Runtime/Text/FontShellServices.h"

namespace
{
FontShellServices s_Services;
} // namespace

void SetFontShellServices(const FontShellServices* services)
{
    s_Services = services != nullptr ? *services : FontShellServices();
}

const FontShellServices& GetFontShellServices()
{
    return s_Services;
}
