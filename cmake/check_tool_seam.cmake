# SPDX-License-Identifier: MIT
# The tools (procedures/, command-runner/, jobs/) reach the operating system
# only through their host interfaces, whose real implementations are the
# *-posix.cc files (docs/architecture.md). Every other source of theirs is
# free of the platform's headers and of the calls that would reach around
# the host: the environment, std::filesystem, ioctl, the process calls, and
# a system call named from the global namespace (::write). They include the
# DVPARM record from layouts/, never through divide-prompt/, which is a
# program. Tests and their doubles (*_test.cc, *_fuzz.cc, testing/) may use
# the platform to set up what they check. Fails with every line that breaks
# the rule.
#   cmake -DSOURCE_DIR=<tree> -P check_tool_seam.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(tool_folders procedures command-runner jobs)
set(platform_headers "unistd\\.h|fcntl\\.h|poll\\.h|spawn\\.h|signal\\.h|csignal|dirent\\.h|filesystem|sys/[a-z_]+\\.h")
set(platform_calls
    "getenv|secure_getenv|setenv|unsetenv|putenv|ioctl|isatty|pipe2?|fcntl|posix_spawn[a-z_]*|waitpid|syscall|statvfs|fstatat|openat")
set(platform_names "std::filesystem|environ")
# A system call named from the global namespace, as a file that meant its
# own host would never write it.
set(global_calls "open|close|read|write|stat|lstat|fstat|poll|kill|access|rename|unlink|mkdir|rmdir|chdir|fsync|dup2?")

set(violations)
foreach(folder ${tool_folders})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc)
  foreach(source ${sources})
    if(source MATCHES "-posix\\.(cc|h)$" OR source MATCHES "_(test|fuzz)\\.cc$" OR source MATCHES "/testing/")
      continue()
    endif()
    # One list item a line: the characters that a CMake list treats as its
    # own (; [ ]) are taken out first.
    file(READ ${SOURCE_DIR}/${source} content)
    string(REGEX REPLACE "[][;]" "," content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      set(why)
      if(code MATCHES "^[ \t]*#[ \t]*include[ \t]*\"divide-prompt/")
        set(why "includes a program's header (the tools include layouts/)")
      elseif(code MATCHES "^[ \t]*#[ \t]*include[ \t]*<(${platform_headers})>")
        set(why "includes a platform header")
      elseif(code MATCHES "(^|[^A-Za-z0-9_.>])(${platform_calls})[ \t]*\\(" OR code MATCHES
                                                                               "(^|[^A-Za-z0-9_.>])(${platform_names})([^A-Za-z0-9_]|$)")
        set(why "reaches the host around its interfaces")
      elseif(code MATCHES "(^|[^A-Za-z0-9_:])::(${global_calls})[ \t]*\\(")
        set(why "makes a system call")
      endif()
      if(why)
        list(APPEND violations "${source}:${number}: ${why}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "the tools reach the host around their interfaces (see docs/architecture.md):\n  ${text}")
endif()
