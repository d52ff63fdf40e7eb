#!/usr/bin/env python3
"""Keeps the libraries layered one way.

Every directory of our own code belongs to one layer of the ordered list below (the longest matching
prefix wins). A non-test source may include headers of its own layer and of layers listed before it;
an include of a later layer is an upward reach and fails the check, naming the file and the include.
The same order holds for the Kavra* libraries that a CMakeLists.txt hands to kavra_subsystem(... DEPS).
A directory of code that no layer covers fails too: a new subsystem takes its place in the list.

Usage: check-layers.py [source root]   (exit 0 clean, 1 with the violations printed)
"""

import os
import re
import sys

# Lowest first. Tests (anything under a Tests/ folder) may reach higher, to drive a layer together with
# the ones above it; library code may not.
LAYERS = [
    "Runtime/Foundation",  # memory, log, threads, files, math, the stored binary form, the object model
    "Runtime/Motorig/Core",  # plain records of the skeletal runtime (muscle clips, poses, allocators)
    "Platform/Tessellation",  # polygon tessellation into convex pieces (over GLU)
    "Platform/ProceduralKit",  # our procedural-texture kit: packages, linker, graph engine (plain C++)
    "Platform/PhysicsKit",  # our physics kit over Bullet: SDK, scenes, actors, shapes, materials, the step
    "Platform/OcclusionKit",  # cell-and-gate occlusion data and visibility queries (plain C++)
    "Platform/MetalShim",  # the Metal layer of this host (CPU memory, recorded draws); the Metal device links it
    "Platform/AudioKit",  # our audio kit: mixer, DSP clock, channels, groups, sounds; OpenAL Soft as the output
    "Platform/AdClient",  # our advertising client: rewarded videos on a worker thread, results pumped on the main thread
    "Runtime/GfxDevice",  # the graphics device interface and its back ends
    "Runtime/Player",  # start-up, player loop, settings, serialized files, loading, time, input, web
    "Runtime/IMGUI/GUIStyle.h",  # the immediate-mode GUI style record (script fields store it; header only)
    "Platform/Vantor",  # the managed-object runtime
    "Platform/Host",  # the Linux host in place of the phone's platform interfaces
    "Platform/VideoShare",  # the gameplay-video recording and sharing client (plain C++)
    "Runtime/Scripting",  # the engine side of the script runtime and the internal calls
    "Runtime/Graphics",  # meshes, textures, images and geometry helpers
    "Runtime/Physics2D",
    "Runtime/Shaders",  # shader and material assets
    "Runtime/Camera",  # the rendering pipeline and scene settings
    "Runtime/Physics",  # the 3D physics module over the physics kit; lower layers reach it through IPhysics/IRaycast
    "Runtime/Audio",  # the audio manager, clips and the audio module over the audio kit; lower layers reach it through IAudio
    "Runtime/Particles",  # the module-based particle system (it reaches renderers, cameras and wind zones)
    "Runtime/Text",  # the operating system's fonts and the FreeType library of the font system
    "Runtime/IMGUI",  # the GUI: texture drawing, the legacy GUI elements, the immediate-mode GUI state
    "Runtime/Animation",  # animation clips and legacy animation
    "Runtime/UI",  # the UI canvas: rect transforms, canvas batching
    "Runtime/Scripting/Bindings",  # the internal-call callbacks, which reach every engine layer above
    "Runtime/iOS",  # the engine's side of the shell boundary and its platform utilities
    "Managed",  # the managed engine API and the engine UI library
    "Platform/UiKit",  # our UI kit: widgets, panels and their renderer, over the managed API and the engine
    "Platform",  # host layers in place of platform interfaces
    "Classes",  # the application shell
    "Game",
    "Tools",
    "Benchmarks",
]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl", ".def")
# Build trees are any top-level build* folder (as .gitignore has it).
SKIP_TOP = {".git", ".ci", "cmake", "scripts"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SUBSYSTEM = re.compile(r"kavra_subsystem\(\s*(\w+)(.*?)\)", re.S)


def layer_of(path):
    best = None
    for index, prefix in enumerate(LAYERS):
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(LAYERS[best]):
                best = index
    return best


def is_test(path):
    return "/Tests/" in "/" + path


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    library_dirs = {}
    library_deps = []

    for top in sorted(os.listdir(root)):
        if top in SKIP_TOP or top.startswith(".") or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                if name == "CMakeLists.txt":
                    text = open(full, encoding="utf-8", errors="replace").read()
                    for match in SUBSYSTEM.finditer(text):
                        library_dirs["Kavra" + match.group(1)] = os.path.dirname(rel)
                        deps = re.search(r"\bDEPS\b(.*?)(\bTEST_DEPS\b|$)", match.group(2), re.S)
                        if deps:
                            library_deps.append((rel, os.path.dirname(rel), re.findall(r"\bKavra\w+", deps.group(1))))
                    continue
                if not name.endswith(SOURCE_SUFFIXES) or is_test(rel):
                    continue
                own = layer_of(rel)
                if own is None:
                    problems.append(f"{rel}: no layer covers this directory (add it to scripts/check-layers.py)")
                    continue
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        if not os.path.exists(os.path.join(root, target)):
                            continue  # a header beside the file, or a system header quoted
                        theirs = layer_of(target)
                        if theirs is not None and theirs > own:
                            problems.append(f'{rel}:{number}: includes "{target}" of the higher layer '
                                            f"{LAYERS[theirs]} (this file is in {LAYERS[own]})")

    for cmake_file, folder, deps in library_deps:
        own = layer_of(folder)
        for dep in deps:
            if dep not in library_dirs:
                continue
            theirs = layer_of(library_dirs[dep])
            if own is not None and theirs is not None and theirs > own:
                problems.append(f"{cmake_file}: DEPS names {dep} of the higher layer {LAYERS[theirs]} "
                                f"(this library is in {LAYERS[own]})")

    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} layering violation(s)")
        return 1
    print("layers: clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
