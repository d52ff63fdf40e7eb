# The mesh code beside plain loops and memcpy on the same arrays; the managed rows run on the script
# runtime with the engine image.
target_link_libraries(MeshBenchmark PRIVATE KavraGraphics KavraKavraEngine KavraScriptingBindings KavraScripting KavraCamera
                                            KavraVantor)
