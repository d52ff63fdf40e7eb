# The managed immediate-mode GUI over the GUI core on the null device; Dear ImGui 1.86 (libimgui-dev) as
# its peer, linked into this benchmark only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KavraImGui REQUIRED IMPORTED_TARGET imgui)
target_link_libraries(IMGUIBenchmark PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraIMGUI
                                             KavraCamera KavraText KavraVantor)
target_include_directories(IMGUIBenchmark SYSTEM PRIVATE ${KavraImGui_INCLUDE_DIRS})
target_link_libraries(IMGUIBenchmark PRIVATE ${KavraImGui_LINK_LIBRARIES})
