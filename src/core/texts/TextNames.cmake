# Makes the header of text names from the interface text tables, at build time:
#   cmake -DTABLE_DIR=<dir> -DTABLES=texts.tsv,station.tsv -DOUT=<header> -P TextNames.cmake
# Every row that carries a name (the field between the number and the wordings) becomes
# `inline constexpr int Name = number;` in namespace qzm::Txt, with its English wording as
# comment. A name given twice, or a name that is not CamelCase, stops the build. The header is
# only rewritten when it changes, so editing a wording recompiles nothing.

string(REPLACE "," ";" tables "${TABLES}")
# Wordings may hold what CMake's lists treat specially; they travel masked.
string(ASCII 1 mask)
set(header
    "#pragma once\n"
    "// Generated from src/core/texts/*.tsv by TextNames.cmake: the names of the interface\n"
    "// texts the code uses. Edit the tables, not this file.\n\n"
    "namespace qzm::Txt {\n\n")
string(JOIN "" header ${header})
set(failures "")
foreach(table IN LISTS tables)
  file(READ "${TABLE_DIR}/${table}" content)
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\\" "${mask}B" content "${content}")
  string(REPLACE ";" "${mask}S" content "${content}")
  string(REPLACE "[" "${mask}L" content "${content}")
  string(REPLACE "]" "${mask}R" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  string(APPEND header "// ${table}\n")
  set(lineNo 0)
  foreach(line IN LISTS lines)
    math(EXPR lineNo "${lineNo} + 1")
    # number TAB name TAB "English" ...; rows without a name have a quote in the second field.
    if(NOT line MATCHES "^([0-9]+)\t([^\t\"]+)\t\"([^\"]*)\"")
      continue()
    endif()
    set(number "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(english "${CMAKE_MATCH_3}")
    foreach(field name english)
      string(REPLACE "${mask}B" "\\" ${field} "${${field}}")
      string(REPLACE "${mask}S" ";" ${field} "${${field}}")
      string(REPLACE "${mask}L" "[" ${field} "${${field}}")
      string(REPLACE "${mask}R" "]" ${field} "${${field}}")
    endforeach()
    if(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$")
      string(APPEND failures "${table}:${lineNo}: \"${name}\" is not a CamelCase name\n")
      continue()
    endif()
    if(DEFINED seen_${name})
      string(APPEND failures
             "${table}:${lineNo}: ${name} names ${number} and already ${seen_${name}}\n")
      continue()
    endif()
    set(seen_${name} "${number} (${table})")
    # A comment ending in a backslash would swallow the next line.
    string(REGEX REPLACE "\\\\+$" "" english "${english}")
    string(APPEND header "inline constexpr int ${name} = ${number};  // \"${english}\"\n")
  endforeach()
  string(APPEND header "\n")
endforeach()
string(APPEND header "}  // namespace qzm::Txt\n")

if(failures)
  message(FATAL_ERROR "Interface text names:\n${failures}")
endif()

set(fresh "${OUT}.new")
file(WRITE "${fresh}" "${header}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${fresh}" "${OUT}")
file(REMOVE "${fresh}")
