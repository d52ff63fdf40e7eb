target_link_libraries(GfxTextureUploadBenchmark PRIVATE KavraGfxDevice KavraGraphics)
# The surfaceless context of the GL tests and their fake shell; the state calls the device makes are
# wrapped and counted here (redundant setters: 0 calls).
kavra_gl_test_program(GfxTextureUploadBenchmark)
foreach(function IN ITEMS glEnable glDisable glBlendFuncSeparate glBlendEquationSeparate glColorMask glDepthFunc
                          glDepthMask glStencilFunc glStencilFuncSeparate glStencilOp glStencilOpSeparate
                          glStencilMask glCullFace glPolygonOffset glViewport glScissor glBindFramebuffer)
  target_link_options(GfxTextureUploadBenchmark PRIVATE "LINKER:--wrap=${function}")
endforeach()
