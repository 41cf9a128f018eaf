# help2man runs tindrel-split's "Exit status:" lines together into one paragraph. This turns
# them into the man page's EXIT STATUS section, one tagged paragraph per status, taken from
# --help so the two never disagree.
#   cmake -DPROGRAM=<tindrel-split> -DPAGE=<page.1> -P ExitStatusList.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
string(FIND "${help}" "\nExit status:\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} --help has no \"Exit status:\" list")
endif()
math(EXPR start "${start} + 14")
string(SUBSTRING "${help}" ${start} -1 statuses)
string(REPLACE "\\" "\\e" statuses "${statuses}")
string(REPLACE "-" "\\-" statuses "${statuses}")

# "  N text" starts a status, a line indented further goes on with it; a blank line ends the list.
# Read line by line with string(FIND): the text holds semicolons, which a CMake list would split.
set(section ".SH \"EXIT STATUS\"\n")
while(NOT statuses STREQUAL "")
  string(FIND "${statuses}" "\n" end)
  if(end EQUAL -1)
    set(line "${statuses}")
    set(statuses "")
  else()
    string(SUBSTRING "${statuses}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${statuses}" ${end} -1 statuses)
  endif()
  # A line starting with . or ' would be read as a request.
  string(REGEX REPLACE "^( *)([.'])" "\\1\\\\&\\2" line "${line}")
  if(line MATCHES "^  ([0-9]+) (.*)$")
    string(APPEND section ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  elseif(line MATCHES "^    +(.*)$")
    string(APPEND section "${CMAKE_MATCH_1}\n")
  else()
    break()
  endif()
endwhile()

# Replace help2man's subsection (up to the next heading) with the section.
file(READ ${PAGE} page)
string(FIND "${page}" ".SS \"Exit status:\"\n" from)
if(from EQUAL -1)
  message(FATAL_ERROR "${PAGE} has no \"Exit status:\" subsection")
endif()
string(SUBSTRING "${page}" 0 ${from} before)
string(SUBSTRING "${page}" ${from} -1 rest)
string(REGEX MATCH "\n\\.S[HS] [^\n]*\n" next_heading "${rest}")
set(after "")
if(next_heading)
  string(FIND "${rest}" "${next_heading}" to)
  math(EXPR to "${to} + 1")
  string(SUBSTRING "${rest}" ${to} -1 after)
endif()
file(WRITE ${PAGE} "${before}${section}${after}")
