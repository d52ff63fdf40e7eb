#pragma once

// What the unloading of unused assets needs of the script runtime: the liveness walk over managed
// objects, the instance IDs held by wrappers, a behaviour's managed instance and running coroutines, and
// the unload callbacks of object scripts.

// Installs the table (InstallScriptingBridgeHooks calls it); UninstallUnloadScriptingHooks removes it.
void InstallUnloadScriptingHooks();
void UninstallUnloadScriptingHooks();
