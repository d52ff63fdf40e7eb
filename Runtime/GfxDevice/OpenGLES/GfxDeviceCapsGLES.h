#pragma once

// Filling the capability record (GraphicsCaps.h) from the current OpenGL ES context, for the ES 2.0 and
// ES 3.0 back ends, and the fixed rule of the Metal back end. Each runs once, on the thread that owns
// the context, before its device object is built. No step fails: missing strings read "<unknown>",
// missing entry points leave their capability false.

#include <string>

struct GfxDeviceCaps;

// The renderer, vendor and version texts and what follows from them (driver text, video memory,
// vendor flags), the attribute, varying and vertex-texture limits, the maximum samples, debug markers,
// vendor alpha test and debug output; then the three console lines and the extension list.
void DetectGLRendererInfo(GfxDeviceCaps& caps);

// The complete ES 2.0 rule: entry points (the ES 2.0 table becomes the active one), multisample paths,
// DetectGLRendererInfo, then every field in the record's order, with framebuffer tests for the render
// texture formats (the current framebuffer, texture and renderbuffer bindings are kept).
void InitGfxDeviceCapsGLES20(GfxDeviceCaps& caps);
// The ES 3.0 rule, for the ES 3.0 device.
void InitGfxDeviceCapsGLES30(GfxDeviceCaps& caps);
// The Metal rule (constants and the Metal device's name), for the Metal device.
void InitGfxDeviceCapsMetal(GfxDeviceCaps& caps, const char* deviceName);

// Position of text in the renderer text, or -1 (an empty text is found at 0).
int FindInRendererText(const GfxDeviceCaps& caps, const char* text);
// The driver part of a version text "OpenGL ES <digit...> <driver...>": everything after the third
// word; "n/a" when the text is not of that form.
std::string ParseGLDriverVersion(const char* version);
// The next power of two at or above the physical memory, divided by 4, in MB; 16 (the record's
// default) when the memory is unknown (0 or negative).
float VideoMemoryFromPhysicalMB(int physicalMB);
// GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS kept within 1..32.
int ClampTextureImageUnits(int units);

// Run right after a capability rule filled the record, so that tests can reach the paths of other GPUs
// (an unsupported format, a limit, a vendor) on this host's driver. Null removes it.
using GfxDeviceCapsOverride = void (*)(GfxDeviceCaps& caps);
void SetGfxDeviceCapsOverrideForTests(GfxDeviceCapsOverride override);
