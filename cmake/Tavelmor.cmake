# Common compile options of our own targets.
function(tavelmor_target_options target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  target_compile_definitions(${target} PRIVATE
    TAVELMOR_VERSION="${PROJECT_VERSION}")
endfunction()

# tavelmor_library(name SOURCES ... LIBS ...): one static library of a folder.
function(tavelmor_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  tavelmor_target_options(${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# Adds every sub-folder of the current folder that has its own CMakeLists.txt
# (one library per area, so areas build apart).
function(tavelmor_add_areas)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tavelmor_overlap_smoke(test target args...): the smoke run of a concurrency benchmark.
# It passes when the program ends well and prints a `<name>_overlap_workers` line, every
# such line of 2 workers or more: a run whose workers went one after another, or that
# never printed the figure, fails (OverlapSmoke.cmake).
function(tavelmor_overlap_smoke name target)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/OverlapSmoke.cmake -- $<TARGET_FILE:${target}> ${ARGN})
endfunction()
