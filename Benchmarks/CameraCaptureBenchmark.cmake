find_package(Freetype REQUIRED)
target_link_libraries(${stem} PRIVATE KavraClasses KavraiOS KavraHost Freetype::Freetype)
