# The player itself, with the sample's script images, on the bundle this tree writes.
target_link_libraries(StartupBenchmark PRIVATE KavraClasses KavraSampleScripts KavraGameImage)
target_compile_definitions(StartupBenchmark PRIVATE KAVRA_SAMPLE_BUNDLE="${PROJECT_BINARY_DIR}/SampleBundle")
add_dependencies(StartupBenchmark sample-bundle)
