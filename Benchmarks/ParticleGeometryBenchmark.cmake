# The particle renderer's geometry beside a copy, a glm transform loop and std::sort with a gather.
target_link_libraries(${stem} PRIVATE KavraParticles KavraCamera KavraGfxDevice)
