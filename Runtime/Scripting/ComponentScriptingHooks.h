#pragma once

// What the object model's component code asks of the scripting bridge: script classes by name, runtime
// script assets, class names, wrappers and class tests. Installed when the runtime starts.
void InstallComponentScriptingHooks();
