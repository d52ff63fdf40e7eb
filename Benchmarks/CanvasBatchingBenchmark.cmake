# The canvas batching needs the UI library (with the mesh and shader classes below it).
target_link_libraries(${stem} PRIVATE KavraUI)
