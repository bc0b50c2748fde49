# SPDX-License-Identifier: GPL-3.0-or-later
# The tests that need nothing outside the programs' own code: no terminal, no
# display, no printing service, no other program, only the headless device
# and folders of their own. The Windows build runs them under Wine, the
# package build on the machine that builds it (ZEVA_TESTS_SELF_CONTAINED).
set(ZEVA_SELF_CONTAINED_TEST_FILES
  analysis basic_data bounded class_list cover_sheet cp437 evaluation evaluation_printout grade kit
  numtext odd_input page_layout render results scale_printout scale_screens shell student_lists students
  grading exam_extras settings_extras collation result_slip grade_file_format age_format deletion point_text)
list(TRANSFORM ZEVA_SELF_CONTAINED_TEST_FILES PREPEND ${CMAKE_SOURCE_DIR}/tests/)
list(TRANSFORM ZEVA_SELF_CONTAINED_TEST_FILES APPEND _test.cpp)
