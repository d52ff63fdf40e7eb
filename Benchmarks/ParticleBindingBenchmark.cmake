# The managed particle calls over the particle system, beside plain record copies.
target_link_libraries(${stem} PRIVATE KavraKavraEngine KavraScriptingBindings KavraScripting KavraParticles KavraCamera
                                      KavraVantor)
