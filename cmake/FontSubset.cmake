# DejaVu Sans cut down to the characters the game's font atlas bakes (render/Font.cpp: printable ASCII and
# its list of extra code points), for the page: the whole font is most of its download, and the atlas never
# reads the rest. Kerning (GPOS) stays; hinting and the tables the atlas never reads go.
# digdeep_font_subset(OUT) writes the subset at OUT when fonttools' pyftsubset is installed; sets
# DIGDEEP_FONT_SUBSET_MADE in the caller to TRUE or FALSE.
set(DIGDEEP_FULL_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

function(digdeep_font_subset out)
  find_program(PYFTSUBSET pyftsubset)
  if(NOT PYFTSUBSET OR NOT EXISTS ${DIGDEEP_FULL_FONT})
    set(DIGDEEP_FONT_SUBSET_MADE FALSE PARENT_SCOPE)
    return()
  endif()
  # The extra code points as Font.cpp lists them, so that the two cannot drift apart (FontSubsetTest checks
  # that the atlas baked from the subset is the one baked from the whole font).
  set(font_source ${CMAKE_SOURCE_DIR}/src/render/Font.cpp)
  file(READ ${font_source} text)
  string(REGEX MATCH "kExtraCodePoints\\[\\] = {([^}]*)}" found "${text}")
  if(NOT found)
    message(FATAL_ERROR "the list of extra code points (kExtraCodePoints) is not found in ${font_source}")
  endif()
  string(REGEX MATCHALL "0x[0-9A-Fa-f]+" points "${CMAKE_MATCH_1}")
  set(unicodes "U+0020-007E")
  foreach(point IN LISTS points)
    string(SUBSTRING ${point} 2 -1 hex)
    string(APPEND unicodes ",U+${hex}")
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${PYFTSUBSET} ${DIGDEEP_FULL_FONT} --unicodes=${unicodes} --no-hinting --layout-features=kern
      --drop-tables+=MATH,GSUB,FFTM --output-file=${out}
    DEPENDS ${DIGDEEP_FULL_FONT} ${font_source}
    COMMENT "DejaVu Sans cut to the game's characters")
  set(DIGDEEP_FONT_SUBSET_MADE TRUE PARENT_SCOPE)
endfunction()
