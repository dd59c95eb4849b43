include_guard(GLOBAL)

# kestrin_add_bitmap_header(OUTPUT <file.h> INPUTS <picture>... [MONO] [ARRAY_NAME <name>]
#                           [FORMAT <format>] [INVERT] [STYLE <style>] [BIT_ORDER <order>]
#                           [PAGES] [WORDS] [PANEL <panel>] [PALETTE_COLORS <RRGGBB,...>]
#                           [OPTIONS <option>...])
#
# Adds the custom command that converts the INPUTS (pictures of any kind
# kestrin-convert reads, relative to the current source folder) into one C
# header OUTPUT (relative to the current build folder), one array row per
# picture, and regenerates it when an input or kestrin-convert changes. MONO writes one grey byte per pixel
# instead of R, G, B; FORMAT chooses any pixel format of kestrin-convert
# (rgb565 for a colour panel, mono1 for a one-bit display, ...) and INVERT
# flips mono1's bits; ARRAY_NAME names the array (default: bitmaps). STYLE
# chooses the code (arduino, c, each or xbm), BIT_ORDER the packed formats'
# bit order (msb or lsb), PAGES the vertical pages of SSD1306 buffers and
# WORDS rgb565 as uint16_t elements (with STYLE c or each). PANEL writes an
# e-paper colour panel's planes or codes instead of FORMAT (bw, bwr, bwy,
# bwry, acep7 or spectra6), PALETTE_COLORS gives an index format its
# colours (RRGGBB,RRGGBB,...). OPTIONS passes
# any other options of kestrin-convert as they stand (--resize 128x64,
# --dither atkinson, --background FFFFFF, ...). A
# SOURCE_DATE_EPOCH set when the project is configured is passed to every
# run, so the header's CREATED line stays fixed. Add OUTPUT to the sources of
# the target that includes it.
function(kestrin_add_bitmap_header)
  set(flags MONO INVERT PAGES WORDS)
  set(values ARRAY_NAME FORMAT STYLE BIT_ORDER PANEL PALETTE_COLORS)
  cmake_parse_arguments(PARSE_ARGV 0 arg "${flags}" "OUTPUT;${values}" "INPUTS;OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrin_add_bitmap_header: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_OUTPUT)
    message(FATAL_ERROR "kestrin_add_bitmap_header: OUTPUT <file.h> is required")
  endif()
  if(NOT arg_INPUTS)
    message(FATAL_ERROR "kestrin_add_bitmap_header: INPUTS <bitmap>... is required")
  endif()

  cmake_path(ABSOLUTE_PATH arg_OUTPUT BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
             OUTPUT_VARIABLE output)
  cmake_path(GET output PARENT_PATH output_folder)
  set(inputs "")
  foreach(input IN LISTS arg_INPUTS)
    cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE input)
    list(APPEND inputs "${input}")
  endforeach()

  set(tool "$<TARGET_FILE:KestrinConvert::kestrin-convert>")
  set(command "${tool}" --quiet --header --output "${output}")
  # Each keyword given becomes the option of its name (lower case, "-" for
  # "_"): a flag alone, a value after it.
  foreach(keyword IN ITEMS MONO FORMAT INVERT STYLE BIT_ORDER PAGES WORDS ARRAY_NAME PANEL
                  PALETTE_COLORS)
    string(TOLOWER "--${keyword}" option)
    string(REPLACE "_" "-" option "${option}")
    if(keyword IN_LIST flags)
      if(arg_${keyword})
        list(APPEND command ${option})
      endif()
    elseif(DEFINED arg_${keyword})
      list(APPEND command ${option} "${arg_${keyword}}")
    endif()
  endforeach()
  list(APPEND command ${arg_OPTIONS})
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    list(PREPEND command "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")
  endif()
  list(APPEND command -- ${inputs})

  cmake_path(RELATIVE_PATH output BASE_DIRECTORY "${CMAKE_BINARY_DIR}" OUTPUT_VARIABLE shown)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${output_folder}"
    COMMAND ${command}
    DEPENDS ${inputs} "${tool}"
    COMMENT "Converting bitmaps into ${shown}"
    VERBATIM)
endfunction()

# kestrin_add_lvgl_image(TARGET <target> NAME <name> SOURCES <picture>...
#                        [VERSION 9|8] [CF <cf>] [PREMULTIPLY] [PALETTE_COLORS <RRGGBB,...>]
#                        [OPTIONS <option>...])
#
# Adds the custom command that converts the SOURCES (pictures relative to the
# current source folder) into one C file of LVGL image descriptors,
# <name>.c in the current build folder, and adds it to TARGET's sources. One
# picture's descriptor is NAME (LV_IMAGE_DECLARE(NAME) in LVGL 9,
# LV_IMG_DECLARE(NAME) in 8); several pictures' are NAME_<stem>. VERSION is
# LVGL's major version (9 by default), CF its colour format (by default
# RGB565 or TRUE_COLOR for opaque pictures, else ARGB8888 or TRUE_COLOR_ALPHA),
# PREMULTIPLY the colours multiplied by alpha (LVGL 9, --premultiply),
# PALETTE_COLORS the colours of an I1 to I8 palette (RRGGBB,RRGGBB,...),
# OPTIONS any other options of kestrin-convert (--resize 64x64, --dither
# floyd-steinberg, --compress lz4, --stride-align 4, ...). The C file is made
# again when a picture or kestrin-convert changes.
function(kestrin_add_lvgl_image)
  cmake_parse_arguments(PARSE_ARGV 0 arg "PREMULTIPLY" "TARGET;NAME;VERSION;CF;PALETTE_COLORS"
                        "SOURCES;OPTIONS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrin_add_lvgl_image: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required IN ITEMS TARGET NAME SOURCES)
    if(NOT arg_${required})
      message(FATAL_ERROR "kestrin_add_lvgl_image: ${required} is required")
    endif()
  endforeach()
  if(NOT DEFINED arg_VERSION)
    set(arg_VERSION 9)
  endif()
  if(NOT arg_VERSION MATCHES "^[89]$")
    message(FATAL_ERROR "kestrin_add_lvgl_image: VERSION 9 or 8, not ${arg_VERSION}")
  endif()

  set(output "${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}.c")
  set(inputs "")
  foreach(input IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE input)
    list(APPEND inputs "${input}")
  endforeach()

  set(tool "$<TARGET_FILE:KestrinConvert::kestrin-convert>")
  set(command "${tool}" --quiet --lvgl ${arg_VERSION} --array-name "${arg_NAME}" --output "${output}")
  if(DEFINED arg_CF)
    list(APPEND command --cf "${arg_CF}")
  endif()
  if(arg_PREMULTIPLY)
    list(APPEND command --premultiply)
  endif()
  if(DEFINED arg_PALETTE_COLORS)
    list(APPEND command --palette-colors "${arg_PALETTE_COLORS}")
  endif()
  list(APPEND command ${arg_OPTIONS} -- ${inputs})

  cmake_path(RELATIVE_PATH output BASE_DIRECTORY "${CMAKE_BINARY_DIR}" OUTPUT_VARIABLE shown)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${command}
    DEPENDS ${inputs} "${tool}"
    COMMENT "Converting pictures into the LVGL image ${shown}"
    VERBATIM)
  target_sources(${arg_TARGET} PRIVATE "${output}")
endfunction()
