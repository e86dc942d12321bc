# Playback: decoder, filter graphs, audio output (no widgets), and the video surfaces.
set(PLAYBACK_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/MediaItem.h
  ${CMAKE_CURRENT_SOURCE_DIR}/PlaybackRules.h ${CMAKE_CURRENT_SOURCE_DIR}/PlaybackRules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Player.h ${CMAKE_CURRENT_SOURCE_DIR}/Player.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Graphs.h ${CMAKE_CURRENT_SOURCE_DIR}/Graphs.cpp
)
add_library(quorvel_playback STATIC ${PLAYBACK_SOURCES})
target_link_libraries(quorvel_playback PUBLIC ${ENGINE_DEPS})

set(SURFACE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/MVideo.h ${CMAKE_CURRENT_SOURCE_DIR}/MVideo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MImage.h ${CMAKE_CURRENT_SOURCE_DIR}/MImage.cpp
)
if(SURFACE_SOURCES)
  add_library(quorvel_surfaces STATIC ${SURFACE_SOURCES})
  target_link_libraries(quorvel_surfaces PUBLIC quorvel_playback Qt5::Widgets Qt5::Gui)
endif()

# The decoder sits on the streaming source; it joins the library once that layer exists.
if(TARGET quorvel_stream)
  target_sources(quorvel_playback PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/Decoder.h ${CMAKE_CURRENT_SOURCE_DIR}/Decoder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Clip.h ${CMAKE_CURRENT_SOURCE_DIR}/Clip.cpp)
  target_link_libraries(quorvel_playback PUBLIC quorvel_stream Qt5::Sql)
  if(TARGET quorvel_resources)
    target_link_libraries(quorvel_playback PUBLIC quorvel_resources)
  endif()
endif()
