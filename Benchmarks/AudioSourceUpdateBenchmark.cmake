# The manager and the source are the audio library's; the peer evaluates the same curves with plain loops.
target_link_libraries(${stem} PRIVATE KavraAudio)
