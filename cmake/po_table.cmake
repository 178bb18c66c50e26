# Turns the translators' catalogues into the program's table of texts, at
# build time, with nothing but CMake (no gettext, no Python: the window's
# build and the browser's cross build both have CMake, and the catalogues
# are plain text):
#
#   cmake -DTEMPLATE=po/veludra.pot -DCATALOGUES="po/en.po;po/fr.po;..."
#         -DLANGUAGES="en;fr;..." -DOUTPUT=translations.inc
#         [-DPAGE_OUTPUT=page_texts.js] -P po_table.cmake
#
# PAGE_OUTPUT also writes the browser page's own words (msgctxt "page") as a
# script that page.js reads, so that the page speaks before the program has
# loaded, and without it.
#
# The template names the texts (msgctxt and msgid) and, in its comments for
# the translator, the columns each may take ("at most N columns"). For every
# template entry the table holds one msgstr per language, "" where the
# catalogue lacks it, leaves it empty or marks it fuzzy: the program then
# writes the Italian text for that entry alone. PO strings are C strings, so
# their escapes are copied into the C++ source as they stand.
#
# Each translation also becomes a static_assert that names its catalogue and
# entry: one with a character that code page 437 lacks, or longer than its
# columns, stops the build (screen/translation.h holds the checks).
cmake_minimum_required(VERSION 3.25)

# The catalogue's lines as a list. ';' and square brackets would split or
# join CMake list items, so they travel as placeholders until written out.
function(read_po_lines file out)
  file(READ "${file}" text)
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "[" "@OPEN@" text "${text}")
  string(REPLACE "]" "@CLOSE@" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(restore text out)
  string(REPLACE "@SEMICOLON@" ";" text "${text}")
  string(REPLACE "@OPEN@" "[" text "${text}")
  string(REPLACE "@CLOSE@" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Reads a catalogue into variables of the caller's scope, one entry each:
#   <prefix>_keys              the entries' keys, in file order
#   <prefix>_<n>_context/_id/_str/_fuzzy/_columns
# Strings keep their PO escapes, without the outer quotes.
function(parse_po file prefix)
  read_po_lines("${file}" lines)
  set(keys "")
  set(count 0)
  set(context "")
  set(id "")
  set(str "")
  set(fuzzy OFF)
  set(columns "")
  set(field "")
  set(in_entry OFF)
  list(APPEND lines "")  # the last entry ends as any other
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    # An entry ends at a blank line, or where the next one starts.
    set(next_entry OFF)
    if(field STREQUAL "str" AND line MATCHES "^(#|msgctxt |msgid )")
      set(next_entry ON)
    endif()
    if(line STREQUAL "" OR next_entry)
      if(NOT id STREQUAL "")
        math(EXPR count "${count} + 1")
        set(n ${count})
        list(APPEND keys ${n})
        set(${prefix}_${n}_context "${context}" PARENT_SCOPE)
        set(${prefix}_${n}_id "${id}" PARENT_SCOPE)
        set(${prefix}_${n}_str "${str}" PARENT_SCOPE)
        set(${prefix}_${n}_fuzzy ${fuzzy} PARENT_SCOPE)
        set(${prefix}_${n}_columns "${columns}" PARENT_SCOPE)
      endif()
      set(context "")
      set(id "")
      set(str "")
      set(fuzzy OFF)
      set(columns "")
      set(field "")
      set(in_entry OFF)
      if(line STREQUAL "")
        continue()
      endif()
    endif()
    if(line MATCHES "^#~")
      continue()  # an obsolete entry
    elseif(line MATCHES "^#,")
      if(line MATCHES "fuzzy")
        set(fuzzy ON)
      endif()
      set(in_entry ON)
    elseif(line MATCHES "^#\\.")
      if(line MATCHES "at most ([0-9]+) columns")
        set(columns ${CMAKE_MATCH_1})
      endif()
      set(in_entry ON)
    elseif(line MATCHES "^#")
      set(in_entry ON)
    elseif(line MATCHES "^msgctxt \"(.*)\"$")
      set(context "${CMAKE_MATCH_1}")
      set(field context)
      set(in_entry ON)
    elseif(line MATCHES "^msgid \"(.*)\"$")
      set(id "${CMAKE_MATCH_1}")
      set(field id)
      set(in_entry ON)
    elseif(line MATCHES "^msgstr \"(.*)\"$")
      set(str "${CMAKE_MATCH_1}")
      set(field str)
    elseif(line MATCHES "^\"(.*)\"$")
      string(APPEND ${field} "${CMAKE_MATCH_1}")
    else()
      message(FATAL_ERROR "${file}: a line that is not PO: ${line}")
    endif()
  endforeach()
  set(${prefix}_keys "${keys}" PARENT_SCOPE)
endfunction()

foreach(variable TEMPLATE CATALOGUES LANGUAGES OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "po_table.cmake needs -D${variable}=...")
  endif()
endforeach()

parse_po("${TEMPLATE}" pot)
set(languages ${LANGUAGES})
set(catalogues ${CATALOGUES})
list(LENGTH languages language_count)
math(EXPR last_language "${language_count} - 1")

# For each catalogue, its translations by the template entry's key.
foreach(index RANGE ${last_language})
  list(GET catalogues ${index} catalogue)
  parse_po("${catalogue}" po${index})
  foreach(n IN LISTS po${index}_keys)
    set(key "${po${index}_${n}_context}@CONTEXT@${po${index}_${n}_id}")
    string(MD5 key "${key}")
    if(po${index}_${n}_fuzzy)
      set(translation_${index}_${key} "")
    else()
      set(translation_${index}_${key} "${po${index}_${n}_str}")
    endif()
  endforeach()
endforeach()

set(table "")
set(checks "")
set(page_table "")
foreach(n IN LISTS pot_keys)
  set(context "${pot_${n}_context}")
  set(id "${pot_${n}_id}")
  set(columns "${pot_${n}_columns}")
  string(MD5 key "${context}@CONTEXT@${id}")
  if(columns STREQUAL "")
    set(row "    {\"${context}\", \"${id}\", 0, {")
  else()
    set(row "    {\"${context}\", \"${id}\", ${columns}, {")
  endif()
  set(page_row "")
  foreach(index RANGE ${last_language})
    list(GET languages ${index} language)
    list(GET catalogues ${index} catalogue)
    get_filename_component(catalogue_name "${catalogue}" NAME)
    set(text "")
    if(DEFINED translation_${index}_${key})
      set(text "${translation_${index}_${key}}")
    endif()
    string(APPEND row "\"${text}\", ")
    if(NOT text STREQUAL "")
      string(APPEND page_row " ${language}: \"${text}\",")
    endif()
    # The screen's texts are drawn in code page 437's cells; the window's
    # title and the page show any character.
    if(NOT text STREQUAL "" AND context STREQUAL "")
      string(APPEND checks
        "static_assert(in_code_page_437(\"${text}\"),\n"
        "              \"po/${catalogue_name}: the translation of \\\"${id}\\\" has a character that code page 437 lacks\");\n")
    endif()
    if(NOT text STREQUAL "" AND NOT columns STREQUAL "")
        string(APPEND checks
          "static_assert(widest_line(\"${text}\") <= ${columns},\n"
          "              \"po/${catalogue_name}: the translation of \\\"${id}\\\" takes more than ${columns} columns\");\n")
    endif()
  endforeach()
  string(APPEND row "}},\n")
  string(APPEND table "${row}")
  if(context STREQUAL "page")
    string(APPEND page_table "  \"${id}\": {${page_row} },\n")
  endif()
endforeach()

set(languages_text "")
foreach(language IN LISTS languages)
  string(APPEND languages_text " ${language}")
endforeach()
string(CONCAT text "// The program's texts in${languages_text}, made from po/ by cmake/po_table.cmake.\n"
         "// Do not edit: mend the catalogues instead.\n"
         "inline constexpr TranslationEntry translation_entries[] = {\n${table}};\n\n${checks}")
restore("${text}" text)
# Written only when it changes, so that a rebuild recompiles nothing else.
function(write_if_changed file text)
  set(old "")
  if(EXISTS "${file}")
    file(READ "${file}" old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${file}" "${text}")
  endif()
endfunction()
write_if_changed("${OUTPUT}" "${text}")

if(DEFINED PAGE_OUTPUT)
  string(CONCAT page_text "// The page's own words in${languages_text}, by their Italian, made from po/ by\n"
         "// cmake/po_table.cmake. Do not edit: mend the catalogues instead.\n"
         "'use strict';\n"
         "window.veludraPageTexts = {\n${page_table}};\n")
  restore("${page_text}" page_text)
  write_if_changed("${PAGE_OUTPUT}" "${page_text}")
endif()
