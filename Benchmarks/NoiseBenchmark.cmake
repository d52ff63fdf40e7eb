# The gradient noise beside stb_perlin's three-dimensional noise at z = 0 (Debian's libstb through
# pkg-config; the implementations are in the library, so no implementation macro).
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The halo strip builder comes with the camera library.
target_link_libraries(NoiseBenchmark PRIVATE KavraGraphics KavraCamera PkgConfig::STB)
