# PNG and JPEG conversion beside libpng and libjpeg-turbo called directly.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(ImageCodingBenchmark PRIVATE KavraGraphics PNG::PNG JPEG::JPEG)
