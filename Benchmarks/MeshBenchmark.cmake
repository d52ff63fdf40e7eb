# The mesh code beside plain loops and memcpy on the same arrays.
target_link_libraries(MeshBenchmark PRIVATE KavraGraphics)
