# The particle curves and gradients beside inline peers; glm (header only) for the colour peer.
target_link_libraries(${stem} PRIVATE KavraParticles)
