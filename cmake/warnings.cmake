# parvix_warnings: the warning set every target of ours links.
add_library(parvix_warnings INTERFACE)
target_compile_options(parvix_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wformat=2)
if(PARVIX_WERROR)
  target_compile_options(parvix_warnings INTERFACE -Werror)
endif()
