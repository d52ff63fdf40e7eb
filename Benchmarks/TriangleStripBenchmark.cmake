# meshoptimizer's stripifier converts the same mesh beside the engine's builder.
find_package(meshoptimizer REQUIRED)
target_link_libraries(TriangleStripBenchmark PRIVATE meshoptimizer::meshoptimizer)
