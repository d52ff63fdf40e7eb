# The kit's mixer through its capture output, beside OpenAL Soft's own mixer on its loopback device
# rendering the same voices, and a plain multiply-add loop over the same samples.
find_package(OpenAL REQUIRED)
target_link_libraries(${stem} PRIVATE KavraAudioKit OpenAL::OpenAL)
