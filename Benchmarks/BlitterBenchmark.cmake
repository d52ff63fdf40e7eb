# Peers: pixman compositing the same layouts with PIXMAN_OP_SRC, Imath's half and meshoptimizer's
# quantizeHalf for the half-float conversions.
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
find_package(Imath CONFIG REQUIRED)
find_package(meshoptimizer REQUIRED)
target_link_libraries(BlitterBenchmark PRIVATE KavraGraphics PkgConfig::PIXMAN Imath::Imath meshoptimizer::meshoptimizer)
