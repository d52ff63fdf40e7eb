#pragma once

// Who and what the device is, from the host's device profile: identifier, names, model, generation
// code, screen density and the default rendering size. Computed on first use and kept for the process,
// except an unknown generation (0) and DPI (-1), which are computed again on every call.

// The identifier: the vendor identifier from system 7.0 on; below it the profile's vendor identifier,
// else a random one made once and kept in HOME/Library/vendor-identifier.
const char* KavraDeviceUniqueIdentifier();
// Null when the system offers none (profile "vendor-uuid = none").
const char* KavraVendorIdentifier();
// Null when the profile leaves the text out.
const char* KavraDeviceName();
const char* KavraSystemName();
const char* KavraSystemVersion();
const char* KavraDeviceModel();
int KavraDeviceGeneration();
float KavraDeviceDPI();
// From the player setting targetResolution and the main display's size in pixels.
void KavraGetDefaultRenderingSize(int* width, int* height);

// The rules behind them, for any input.
int DeviceGenerationFromModel(const char* model);
// -1 for generations outside the table.
float DeviceDPIForGeneration(int generation);
void DefaultRenderingSizeFor(int targetResolution, int generation, int screenWidth, int screenHeight,
                             int* width, int* height);

// Forgets every kept answer, for a new profile in the same process.
void ResetDeviceIdentityCache();
