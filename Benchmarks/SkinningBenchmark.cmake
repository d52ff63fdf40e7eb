# The skinning and the static combine are the camera library's mesh renderer code.
target_link_libraries(SkinningBenchmark PRIVATE KavraCamera)
