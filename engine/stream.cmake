# quorvel_stream: the streaming source (Downloader) that fills the media file from the
# download hosts, and the FFmpeg custom-I/O callbacks (StreamIO) that read it.
add_library(quorvel_stream STATIC
  ${CMAKE_CURRENT_LIST_DIR}/StreamReader.h
  ${CMAKE_CURRENT_LIST_DIR}/Downloader.h ${CMAKE_CURRENT_LIST_DIR}/Downloader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamIO.h ${CMAKE_CURRENT_LIST_DIR}/StreamIO.cpp
)
target_link_libraries(quorvel_stream PUBLIC quorvel_media ${ENGINE_DEPS})
target_compile_definitions(quorvel_stream PRIVATE QUORVEL_STEM_DEFAULT="${QUORVEL_STEM}")
