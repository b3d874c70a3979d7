# tarnwick_label_tests(LABEL CASE...): gives GoogleTest cases of this
# directory a CTest label, by name ("Suite.Case"). gtest_discover_tests
# names its cases only when ctest runs, so the label is set there: by an
# include file that CTest reads after the discovered cases. A name that no
# longer matches a case makes ctest say so.
function(tarnwick_label_tests label)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/tarnwick_labels_${label}.cmake)
  set(text "")
  foreach(name IN LISTS ARGN)
    string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${label}]==])\n")
  endforeach()
  file(WRITE ${file} "${text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
