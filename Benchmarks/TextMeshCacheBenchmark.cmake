target_link_libraries(${stem} PRIVATE KavraText KavraGraphics)
