# Package configuration of kestrin-convert, for firmware projects:
#
#   find_package(KestrinConvert 3.2 REQUIRED)
#   kestrin_add_bitmap_header(OUTPUT logo.h INPUTS logo.bmp [MONO] [ARRAY_NAME logo])
#
# The same file serves an installed kestrin-convert and a build tree of it
# (point KestrinConvert_DIR at the build folder).

include("${CMAKE_CURRENT_LIST_DIR}/KestrinConvertTargets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/KestrinConvertFunctions.cmake")
