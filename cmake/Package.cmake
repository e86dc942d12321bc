# The Debian package: `scripts/package` builds the three programs in build/ and runs
# `cpack -G DEB` there, which makes quorvel_<version>_amd64.deb from the install
# rules: the programs, the desktop entry, the AppStream metadata, the icon in every
# size, the manual pages, the copyright and changelog. The translation catalogues,
# fonts, style and pictures are built into the program as resources (resources/).

set(QUORVEL_APP_ID "org.quorvel.Quorvel")
set(QUORVEL_DIST ${CMAKE_SOURCE_DIR}/program/dist)
set(QUORVEL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)

# cpack installs what was built; it must not build every test and benchmark first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
# Folders as Debian expects them whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Icons: drawn in each size by program/dist/make-icons.sh; the scalable one is the drawing.
foreach(size 48 64 128 256)
  install(FILES ${QUORVEL_DIST}/icons/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ${QUORVEL_APP_ID}.png COMPONENT app)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/skin/icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${QUORVEL_APP_ID}.svg COMPONENT app)

# Manual pages and the changelog, compressed as Debian wants them (gzip -9n: no name,
# no time stamp).
set(gz_sources "")
set(gz_outputs "")
foreach(page quorvel quorvel-library quorvel-pack)
  list(APPEND gz_sources ${QUORVEL_DIST}/man/${page}.1)
  list(APPEND gz_outputs ${CMAKE_BINARY_DIR}/dist/${page}.1.gz)
endforeach()
list(APPEND gz_sources ${QUORVEL_DIST}/changelog)
list(APPEND gz_outputs ${CMAKE_BINARY_DIR}/dist/changelog.gz)
foreach(src out IN ZIP_LISTS gz_sources gz_outputs)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist
    COMMAND gzip -9n -c ${src} > ${out}
    DEPENDS ${src} VERBATIM)
endforeach()
add_custom_target(quorvel_dist ALL DEPENDS ${gz_outputs})
foreach(page quorvel quorvel-library quorvel-pack)
  install(FILES ${CMAKE_BINARY_DIR}/dist/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz ${QUORVEL_DIST}/copyright
  ${CMAKE_SOURCE_DIR}/resources/fonts/OFL.txt DESTINATION ${QUORVEL_DOC_DIR} COMPONENT app)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <developers@quorvel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for online video courses")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quorvel_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvel keeps a library of video courses and plays them: videos, audio
lessons, timed exams, text pages and download pages, arranged in segments.
Lessons stream from the course's download hosts into the course folder,
which then serves as the offline copy; listed lessons are fetched whole
during a nightly time window. Watched stretches and exam results reach the
course service through a queue that survives restarts.
.
The package also holds quorvel-library, which adds course packages to the
library from the command line, and quorvel-pack, which makes the media
files of a course.")
# The libraries the binaries link, found by dpkg-shlibdeps ...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ... and what the program loads at run time without linking it: the database driver
# (a Qt plugin), the picture formats of course pictures and the watermark beyond the
# toolkit's own (WebP, through the image-format plugins), the sound output (the Qt
# Multimedia PulseAudio plugin) and OpenGL drivers for the video surface. The fonts
# are built in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt5sql5-sqlite, qt5-image-formats-plugins, libqt5multimedia5-plugins, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")

include(CPack)
