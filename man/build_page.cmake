# SPDX-License-Identifier: MIT
# Builds one manual page: the version put in, scdoc, and a gzipped copy
# (gzip -n: no name or time stamp, so the package is reproducible). scdoc
# puts a paragraph macro at the start of every section and at the end of an
# indented block, where it means nothing and mandoc warns; those are dropped.
#   cmake -DSCDOC= -DGZIP= -DSOURCE= -DPAGE= -DPACKED= -DVERSION= -P build_page.cmake
file(READ ${SOURCE} text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
get_filename_component(folder ${PAGE} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${PAGE}.scd "${text}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${PAGE}.scd OUTPUT_FILE ${PAGE} RESULT_VARIABLE status)
file(REMOVE ${PAGE}.scd)
if(NOT status EQUAL 0)
  file(REMOVE ${PAGE})
  message(FATAL_ERROR "scdoc failed on ${SOURCE}")
endif()
file(READ ${PAGE} roff)
string(REGEX REPLACE "\n\\.P\n\\.(SH|SS|RE)" "\n.\\1" roff "${roff}")
string(REGEX REPLACE "(\\.(TH|SH|SS) [^\n]*\n)\\.P\n" "\\1" roff "${roff}")
file(WRITE ${PAGE} "${roff}")
execute_process(COMMAND ${GZIP} -9 -n -c INPUT_FILE ${PAGE} OUTPUT_FILE ${PACKED} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${PAGE}")
endif()
