find_package(absl REQUIRED)
target_link_libraries(InstanceIDBenchmark PRIVATE absl::flat_hash_map)
