target_link_libraries(GfxDrawSubmissionBenchmark PRIVATE KavraGfxDevice)
# The surfaceless context of the GL tests and their fake shell; binds, enables and buffer creation are
# wrapped and counted here (steady state: none).
kavra_gl_test_program(GfxDrawSubmissionBenchmark)
foreach(function IN ITEMS glEnable glDisable glBindBuffer glBindTexture glBindFramebuffer glEnableVertexAttribArray
                          glDisableVertexAttribArray glGenBuffers)
  target_link_options(GfxDrawSubmissionBenchmark PRIVATE "LINKER:--wrap=${function}")
endforeach()
