# Animation states and their event walk.
target_link_libraries(${stem} PRIVATE KavraAnimation KavraMotorigCore KavraScripting KavraPlayer)
