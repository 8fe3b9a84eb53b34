# Fails when a source includes a header of a layer above its own, the includes read as they
# are written ("evaluate/grid/CellGrid.h"). Run as: cmake -DROOT=<project root> -P CheckLayers.cmake
#
# Each layer names the layers it may include besides its own; ui may include every layer.
set(allowed_core "")
set(allowed_work "core")
set(allowed_text "core")
set(allowed_grid "core;text;work")
set(allowed_kernels "core;work")
set(allowed_exact "core;text;grid;work")
set(allowed_exchange "core;text;grid;work")
set(allowed_operations "core;text;grid;work;kernels;exact;exchange")
set(allowed_ui "core;text;grid;work;kernels;exact;exchange;operations")

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: give the project's root as -DROOT=...")
endif()

# The layer of a path from the root, such as evaluate/grid/CellRow.h; empty outside the layers.
function(layer_of path out)
  if(path MATCHES "^evaluate/(work|text|grid|kernels|exact|operations)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^evaluate/GridExchange\\.(h|cpp)$")
    set(${out} exchange PARENT_SCOPE)
  elseif(path MATCHES "^evaluate/[^/]+$")
    set(${out} core PARENT_SCOPE)
  elseif(path MATCHES "^ui/")
    set(${out} ui PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/evaluate/*.h ${ROOT}/evaluate/*.cpp
     ${ROOT}/ui/*.h ${ROOT}/ui/*.cpp)
set(faults "")
foreach(source IN LISTS sources)
  layer_of(${source} own)
  file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    layer_of(${header} theirs)
    if(theirs STREQUAL "" OR theirs STREQUAL own)
      continue()
    endif()
    if(NOT theirs IN_LIST allowed_${own})
      list(APPEND faults "${source} (${own}) includes ${header} (${theirs})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources keep to their layers")
