# A canvas with its renderers needs the UI library (with the camera, mesh and shader classes below it).
target_link_libraries(${stem} PRIVATE KavraUI)
