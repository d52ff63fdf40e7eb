#pragma once

// What the object model's component code asks of the scripting bridge: script classes by name, runtime
// script assets, class names, wrappers and class tests, the script rules of adding components, and the
// script of a cloned script behaviour. Installed when the runtime starts.
void InstallComponentScriptingHooks();
