# The texture code beside its peers: the blitter called directly, plain per-pixel loops, Mesa's ETC2
# decoder (loaded at run time through EGL/GLES, like the tests), writing the decoded bytes and raw
# glTexImage2D on the GL tests' ES 2.0 context (the rig linked in).
target_link_libraries(TextureBenchmark PRIVATE KavraGraphics ${CMAKE_DL_LIBS})
target_sources(TextureBenchmark PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/TextureUpload/ES2Upload.cpp)
kavra_gl_test_program(TextureBenchmark)
