# The particle frame driver and shape emission beside plain loops over the same arrays and draws.
target_link_libraries(${stem} PRIVATE KavraParticles KavraCamera)
