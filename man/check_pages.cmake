# SPDX-License-Identifier: MIT
# Checks the built manual pages with both of Debian's formatters: mandoc's
# lint at warning level, and man-db's groff with its warnings on. Any
# message fails.
#   cmake -DMANDOC= -DMAN= -DPAGES="a.1;b.5" -P check_pages.cmake
foreach(tool MANDOC MAN)
  if(NOT ${tool})
    message(FATAL_ERROR "the page check needs mandoc and man (Debian packages mandoc, man-db; "
                        "scripts/setup.sh --tests installs them)")
  endif()
endforeach()
set(failed FALSE)
foreach(page ${PAGES})
  execute_process(COMMAND ${MANDOC} -T lint -W warning ${page} OUTPUT_VARIABLE lint ERROR_VARIABLE lint_errors
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR lint OR lint_errors)
    message("${lint}${lint_errors}")
    set(failed TRUE)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env MANWIDTH=80 ${MAN} --warnings -l ${page}
                  OUTPUT_QUIET ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR warnings)
    message("${page}:\n${warnings}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the manual pages above have warnings")
endif()
