# The ZIP library is loaded when the first archive is opened (src/core/io/ziplibrary.cpp), not
# linked: a run that reads no archive never maps it, nor the compression and crypto libraries it
# brings. The core only compiles against its header and loads the library at run time as QLibrary
# takes it, by the name and major version the system's loader knows it by (on ELF systems the
# library's SONAME, libzip.so.4: name zip, version 4, which QLibrary tries first):
#   PARVIX_ZIP_LIBRARY_NAME     e.g. zip
#   PARVIX_ZIP_LIBRARY_VERSION  e.g. 4; -1 for none
#   PARVIX_ZIP_LIBRARY_FILE     the library file the build found (for the package's dependency)
list(GET LIBZIP_LINK_LIBRARIES 0 PARVIX_ZIP_LIBRARY_FILE)
get_filename_component(PARVIX_ZIP_LIBRARY_NAME ${PARVIX_ZIP_LIBRARY_FILE} NAME_WE)
set(PARVIX_ZIP_LIBRARY_VERSION -1)
if(NOT WIN32 AND CMAKE_OBJDUMP)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${PARVIX_ZIP_LIBRARY_FILE}
    OUTPUT_VARIABLE _zip_headers ERROR_QUIET)
  if(_zip_headers MATCHES "SONAME[ \t]+(lib([^ \t\r\n]+)\\.so\\.([0-9]+))[\r\n]")
    set(PARVIX_ZIP_LIBRARY_NAME ${CMAKE_MATCH_2})
    set(PARVIX_ZIP_LIBRARY_VERSION ${CMAKE_MATCH_3})
    get_filename_component(_zip_dir ${PARVIX_ZIP_LIBRARY_FILE} DIRECTORY)
    set(PARVIX_ZIP_LIBRARY_FILE ${_zip_dir}/${CMAKE_MATCH_1})
  endif()
endif()
message(STATUS "ZIP library loaded at run time: ${PARVIX_ZIP_LIBRARY_NAME}, version ${PARVIX_ZIP_LIBRARY_VERSION}")
