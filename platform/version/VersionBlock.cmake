# tavelmor_version_block(target [FILE_VERSION v] [DESCRIPTION text]): embeds the version
# block that LeVersaoArquivo reads back from the program file. Every executable of ours
# calls it. FILE_VERSION defaults to TAVELMOR_FILE_VERSION (the project's version).
set(TAVELMOR_FILE_VERSION "${PROJECT_VERSION}.0" CACHE STRING "FileVersion of the programs")

function(_tavelmor_c_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(tavelmor_version_block target)
  cmake_parse_arguments(ARG "" "FILE_VERSION;PRODUCT_VERSION;DESCRIPTION;ORIGINAL_FILENAME" "" ${ARGN})
  if(NOT ARG_FILE_VERSION)
    set(ARG_FILE_VERSION "${TAVELMOR_FILE_VERSION}")
  endif()
  if(NOT ARG_PRODUCT_VERSION)
    set(ARG_PRODUCT_VERSION "${ARG_FILE_VERSION}")
  endif()
  if(NOT ARG_ORIGINAL_FILENAME)
    set(ARG_ORIGINAL_FILENAME "${target}")
  endif()
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "${target}")
  endif()
  set(fields
    CompanyName "Tavelmor"
    FileDescription "${ARG_DESCRIPTION}"
    FileVersion "${ARG_FILE_VERSION}"
    InternalName "${target}"
    LegalCopyright "Tavelmor"
    OriginalFilename "${ARG_ORIGINAL_FILENAME}"
    ProductName "Tavelmor"
    ProductVersion "${ARG_PRODUCT_VERSION}")
  set(TAVELMOR_VERSION_FIELDS "")
  list(LENGTH fields n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET fields ${i} name)
    list(GET fields ${j} value)
    _tavelmor_c_literal(value "${value}")
    string(APPEND TAVELMOR_VERSION_FIELDS "    \"${name}\" \"\\0\" \"${value}\" \"\\0\"\n")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_block.cpp)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version_block.cpp.in ${out} @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
