# The atlas packer beside stb_rect_pack's skyline packer (Debian's libstb, found through pkg-config; its
# header sits in include/stb and the implementations are in the library, so no implementation macro).
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
target_link_libraries(AtlasBenchmark PRIVATE KavraGraphics PkgConfig::STB)
