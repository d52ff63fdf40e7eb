# The legacy particle animator and renderer beside a plain loop of the same arithmetic, a copy of the
# vertex bytes, and the renderer's sort beside std::sort.
target_link_libraries(${stem} PRIVATE KavraParticles KavraCamera)
