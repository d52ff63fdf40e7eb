find_package(Freetype REQUIRED)
target_link_libraries(${stem} PRIVATE KavraText KavraGraphics Freetype::Freetype)
