target_link_libraries(${stem} PRIVATE KavraAudio KavraScripting KavraVantor)
