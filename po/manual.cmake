# Writes OUT: the manual page PAGE with its NAME summary in language LANG, as
# the compiled catalogue under LOCALEDIR has it (unchanged where it has none).
file(READ ${PAGE} page)
string(REGEX MATCH "\\.SH NAME\norbisk \\\\- ([^\n]*)\n" found "${page}")
set(summary "${CMAKE_MATCH_1}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 LANGUAGE=${LANG} TEXTDOMAINDIR=${LOCALEDIR}
          ${GETTEXT} -d orbisk "${summary}"
  OUTPUT_VARIABLE translated RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR translated STREQUAL "")
  set(translated "${summary}")
endif()
string(REPLACE "orbisk \\- ${summary}\n" "orbisk \\- ${translated}\n" page "${page}")
file(WRITE ${OUT} "${page}")
