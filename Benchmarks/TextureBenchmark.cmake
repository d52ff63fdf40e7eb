# The texture code beside its peers: the blitter called directly, plain per-pixel loops, Mesa's ETC2
# decoder (loaded at run time through EGL/GLES, like the tests) and writing the decoded bytes.
target_link_libraries(TextureBenchmark PRIVATE KavraGraphics ${CMAKE_DL_LIBS})
