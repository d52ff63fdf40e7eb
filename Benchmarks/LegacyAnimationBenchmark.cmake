# Legacy animation sampling over a hierarchy of game objects; glm for the plain loop's quaternions.
target_link_libraries(${stem} PRIVATE KavraAnimation KavraMotorigCore KavraScripting KavraPlayer)
