# The ZIP library is loaded when the first archive is opened (src/core/io/ziplibrary.cpp), not
# linked: a run that reads no archive never maps it, nor the compression and crypto libraries it
# brings. The core only compiles against its header; it finds the library at run time by the name
# the system's loader knows it by (on ELF systems its SONAME):
#   PARVIX_ZIP_LIBRARY       that name, e.g. libzip.so.4
#   PARVIX_ZIP_LIBRARY_FILE  the library file the build found (for the package's dependency)
list(GET LIBZIP_LINK_LIBRARIES 0 PARVIX_ZIP_LIBRARY_FILE)
get_filename_component(PARVIX_ZIP_LIBRARY ${PARVIX_ZIP_LIBRARY_FILE} NAME)
if(WIN32)
  set(PARVIX_ZIP_LIBRARY libzip)
elseif(CMAKE_OBJDUMP)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${PARVIX_ZIP_LIBRARY_FILE}
    OUTPUT_VARIABLE _zip_headers ERROR_QUIET)
  if(_zip_headers MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
    set(PARVIX_ZIP_LIBRARY ${CMAKE_MATCH_1})
    get_filename_component(_zip_dir ${PARVIX_ZIP_LIBRARY_FILE} DIRECTORY)
    set(PARVIX_ZIP_LIBRARY_FILE ${_zip_dir}/${PARVIX_ZIP_LIBRARY})
  endif()
endif()
message(STATUS "ZIP library loaded at run time: ${PARVIX_ZIP_LIBRARY}")
