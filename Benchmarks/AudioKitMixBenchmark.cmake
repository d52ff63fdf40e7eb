# The kit's mixer through its capture output, beside OpenAL Soft's own mixer on its loopback device
# rendering the same voices, and a plain multiply-add loop over the same samples; the kit's Ogg decoding
# beside a plain libvorbisfile loop (the clip made with libvorbisenc).
find_package(OpenAL REQUIRED)
pkg_check_modules(BENCH_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
find_library(KAVRA_BENCH_MP3LAME_LIBRARY mp3lame REQUIRED)
target_link_libraries(${stem} PRIVATE KavraAudioKit OpenAL::OpenAL PkgConfig::BENCH_VORBIS ${KAVRA_BENCH_MP3LAME_LIBRARY})
