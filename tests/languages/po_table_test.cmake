# cmake/po_table.cmake on small catalogues: what the table holds for a
# translated, a fuzzy and an empty entry, and how the compiler refuses a
# translation that code page 437 cannot show or that is too long.
#   cmake -DSCRIPT=po_table.cmake -DCXX=c++ -DSOURCE=src -DWORK=folder -P po_table_test.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(header "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n")
file(WRITE "${WORK}/veludra.pot" "${header}"
  "#. row 1, column 1.\n#. Code page 437 only; at most 6 columns.\nmsgid \"uno\"\nmsgstr \"\"\n\n"
  "#. at most 6 columns.\nmsgid \"due\"\nmsgstr \"\"\n\n"
  "#. at most 6 columns.\nmsgid \"tre\"\nmsgstr \"\"\n\n"
  "msgctxt \"title\"\nmsgid \"a \\\"quattro\\\"; [5]\"\nmsgstr \"\"\n")

# Makes the table of the catalogue that the caller has just written.
function(make_table catalogue)
  execute_process(COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${WORK}/veludra.pot
                          -DCATALOGUES=${WORK}/${catalogue} -DLANGUAGES=de
                          -DOUTPUT=${WORK}/screen/translations.inc -P ${SCRIPT}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "po_table.cmake failed on ${catalogue}")
  endif()
  file(READ "${WORK}/screen/translations.inc" table)
  set(table "${table}" PARENT_SCOPE)
endfunction()

function(expect_in table line)
  string(FIND "${table}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the table lacks\n  ${line}\nin:\n${table}")
  endif()
endfunction()

# Compiles the table as translation.cpp does; returns the compiler's words.
function(compile_table result output)
  file(WRITE "${WORK}/table.cpp"
    "#include \"screen/translation.h\"\nnamespace veludra {\n#include \"screen/translations.inc\"\n}\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE} -I${WORK} ${WORK}/table.cpp
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

file(WRITE "${WORK}/de.po" "${header}"
  "msgid \"uno\"\nmsgstr \"eins\"\n\n"
  "#, fuzzy\nmsgid \"due\"\nmsgstr \"zwei\"\n\n"
  "msgid \"tre\"\nmsgstr \"\"\n\n"
  "msgctxt \"title\"\nmsgid \"a \\\"quattro\\\"; [5]\"\nmsgstr \"\"\n\"ein \\\"vier\\\"; [5]\"\n")
make_table(de.po)
expect_in("${table}" "{\"\", \"uno\", 6, {\"eins\", }},")
expect_in("${table}" "{\"\", \"due\", 6, {\"\", }},")
expect_in("${table}" "{\"\", \"tre\", 6, {\"\", }},")
expect_in("${table}" "{\"title\", \"a \\\"quattro\\\"; [5]\", 0, {\"ein \\\"vier\\\"; [5]\", }},")
compile_table(status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a good table does not compile:\n${out}")
endif()

file(WRITE "${WORK}/de.po" "${header}" "msgid \"uno\"\nmsgstr \"1 €\"\n")
make_table(de.po)
compile_table(status out)
string(FIND "${out}" "po/de.po: the translation of \"uno\" has a character that code page 437 lacks" at)
if(status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "a translation with a character outside code page 437 was not refused by name:\n${out}")
endif()

file(WRITE "${WORK}/de.po" "${header}" "msgid \"tre\"\nmsgstr \"dreimal\"\n")
make_table(de.po)
compile_table(status out)
string(FIND "${out}" "po/de.po: the translation of \"tre\" takes more than 6 columns" at)
if(status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "a translation longer than its columns was not refused by name:\n${out}")
endif()
message(STATUS "po_table.cmake: fuzzy and empty entries left out, bad ones refused by name")
