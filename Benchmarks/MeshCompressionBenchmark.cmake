# Peer: meshoptimizer's vertex codec and quaternion filter.
find_package(meshoptimizer REQUIRED)
target_link_libraries(MeshCompressionBenchmark PRIVATE KavraGraphics meshoptimizer::meshoptimizer)
