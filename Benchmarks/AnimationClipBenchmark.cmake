# The clip and its muscle clip.
target_link_libraries(${stem} PRIVATE KavraAnimation KavraMotorigCore KavraGraphics)
