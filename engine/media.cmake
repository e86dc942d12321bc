# quorvel_media: the media file (name, variant, header check) and the reader of
# its media stream (the "mova" demuxer and the opener that picks a demuxer).
add_library(quorvel_media STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Ffmpeg.h
  ${CMAKE_CURRENT_LIST_DIR}/MediaFile.h
  ${CMAKE_CURRENT_LIST_DIR}/MediaFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Mova.h
  ${CMAKE_CURRENT_LIST_DIR}/Mova.cpp
)
target_link_libraries(quorvel_media PUBLIC ${ENGINE_DEPS})
