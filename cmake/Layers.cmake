# The house, floor by floor: each folder of the product and the folders its code may
# include and its libraries may link besides its own. Calls go down: a folder never
# reaches one above it, and siblings on one floor stay apart.
#
#   program/                       the entry: main, start-up, the event loop
#   tools/                         command-line tools
#   window/                        the main window
#   downloads/                     the scheduler and the downloads page
#   library/                       the side panel and its pages
#   player/                        the player area, overlays, exam and text pages
#   controls/                      buttons, slider, spinners, accessibility helpers
#   engine/                        the playback engine
#   app/ progress/                 the ground: errors, configuration, database, dialogs
#   platform/ resources/           the operating system; built-in files
#
# Checked twice: at configure time, the includes of every source and the direct links of
# every library target; in the test suite (CTest "layers"), the includes again, so that
# an include added since the last configure is caught too:
#   cmake -DQUORVEL_SOURCE_DIR=. -P cmake/Layers.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.22)
endif()
set(QUORVEL_LAYERS resources platform app progress engine controls player library downloads window tools program)
set(QUORVEL_BELOW_resources "")
set(QUORVEL_BELOW_platform "")
set(QUORVEL_BELOW_app platform resources)
set(QUORVEL_BELOW_progress app resources)
set(QUORVEL_BELOW_engine app resources)
set(QUORVEL_BELOW_controls engine app progress platform resources)
set(QUORVEL_BELOW_player controls engine app progress platform resources)
set(QUORVEL_BELOW_library player controls engine app progress platform resources)
set(QUORVEL_BELOW_downloads library player controls engine app progress platform resources)
set(QUORVEL_BELOW_window downloads library player controls engine app progress platform resources)
set(QUORVEL_BELOW_tools downloads library player controls engine app progress platform resources)
set(QUORVEL_BELOW_program window downloads library player controls engine app progress platform resources)
# Folders above the product, which no product code includes.
set(QUORVEL_OUTSIDE tests bench fuzz)

# Appends to OUT_VAR one line per include in ROOT that reaches a folder its own folder
# may not include: "file: includes folder/name".
function(quorvel_layer_includes root out_var)
  set(faults "")
  foreach(layer ${QUORVEL_LAYERS})
    file(GLOB_RECURSE sources RELATIVE ${root}
      ${root}/${layer}/*.h ${root}/${layer}/*.hpp ${root}/${layer}/*.cpp ${root}/${layer}/*.c)
    foreach(source ${sources})
      file(STRINGS ${root}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z_]+/")
      foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([A-Za-z_]+)/([^\">]*).*$" "\\1;\\2" parts "${line}")
        list(GET parts 0 folder)
        list(GET parts 1 name)
        if(folder STREQUAL layer)
          continue()
        endif()
        if(NOT folder IN_LIST QUORVEL_LAYERS AND NOT folder IN_LIST QUORVEL_OUTSIDE)
          continue() # a system or toolkit header
        endif()
        if(NOT folder IN_LIST QUORVEL_BELOW_${layer})
          list(APPEND faults "${source}: includes ${folder}/${name}")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

# The top folder of SOURCE_DIR below ROOT, or "" outside the tree.
function(quorvel_layer_of root dir out_var)
  file(RELATIVE_PATH rel ${root} ${dir})
  string(REGEX REPLACE "/.*$" "" top "${rel}")
  set(${out_var} "${top}" PARENT_SCOPE)
endfunction()

# Appends one line per library of this project that a target of a product folder links
# although it stands in a folder above it: "target (folder) links target (folder)".
function(quorvel_layer_links root out_var)
  set(faults "")
  set(dirs "")
  foreach(layer ${QUORVEL_LAYERS})
    if(EXISTS ${root}/${layer}/CMakeLists.txt)
      list(APPEND dirs ${root}/${layer})
    endif()
  endforeach()
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    quorvel_layer_of(${root} ${dir} layer)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
      elseif(type MATCHES "LIBRARY|EXECUTABLE")
        get_target_property(links ${target} LINK_LIBRARIES)
      else()
        continue()
      endif()
      if(NOT links)
        continue()
      endif()
      foreach(link ${links})
        if(NOT TARGET ${link})
          continue()
        endif()
        get_target_property(imported ${link} IMPORTED)
        if(imported)
          continue()
        endif()
        get_target_property(link_dir ${link} SOURCE_DIR)
        quorvel_layer_of(${root} ${link_dir} link_layer)
        if(NOT link_layer STREQUAL layer AND NOT link_layer IN_LIST QUORVEL_BELOW_${layer})
          list(APPEND faults "${target} (${layer}/) links ${link} (${link_layer}/)")
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out_var} "${faults}" PARENT_SCOPE)
endfunction()

function(quorvel_layer_report what faults)
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "A folder reaches up the house (${what}); each folder may use only the folders "
      "below it, as cmake/Layers.cmake lists them:\n  ${text}")
  endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT QUORVEL_SOURCE_DIR)
    message(FATAL_ERROR "usage: cmake -DQUORVEL_SOURCE_DIR=SOURCE-TREE -P cmake/Layers.cmake")
  endif()
  get_filename_component(root ${QUORVEL_SOURCE_DIR} ABSOLUTE)
  quorvel_layer_includes(${root} faults)
  quorvel_layer_report(includes "${faults}")
else()
  quorvel_layer_includes(${CMAKE_SOURCE_DIR} faults)
  quorvel_layer_report(includes "${faults}")
  quorvel_layer_links(${CMAKE_SOURCE_DIR} faults)
  quorvel_layer_report(links "${faults}")
endif()
