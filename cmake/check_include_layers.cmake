# SPDX-License-Identifier: MIT
# The folders are layers (docs/architecture.md): the framework includes only
# itself, each of its folders only itself and the folders below it in the
# order of `framework_layers`; the layouts that cross a process boundary
# (`layouts/`: the DVPARM record, the command lines of the front ends)
# include only the framework and themselves; a program folder includes the
# framework, the layouts, its own headers and the DVPARM record as the
# programs know it, divide-prompt/parameter_record.h; the folders of the
# tools around the programs include the same and the tool folders below
# them, in the order of `tool_layers`. Tests may include anything. Fails
# with every include that breaks the rule.
#   cmake -DSOURCE_DIR=<tree> -P check_include_layers.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(shared_program_headers "divide-prompt/parameter_record.h")
# The framework's own folders, lowest first; unwind.h, the ways out of
# normal control flow, lies at the framework's top and under all of them.
# The folders of one entry ("fields,console") do not include each other.
set(framework_layers "fields,console" cycle files screen main)
# The tools, lowest first: the built-in procedures of the command files, the
# command-file runner on them, and the jobs that run a front end and its
# command files.
set(tool_layers procedures command-runner jobs)
# What a writer in one process and a reader in another both include.
set(layouts_folder layouts)
# Folders that hold no program: tests and the build's own helpers.
set(not_programs framework ${layouts_folder} tests man cmake ${tool_layers})

set(violations)

# check_folder(folder allowed...): every quoted include with a folder in the
# sources of `folder` must start with one of the allowed folders (a top
# folder, or a folder or header of the framework: framework/cycle) or name
# a shared program header.
function(check_folder folder)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cc
       ${SOURCE_DIR}/${folder}/*.h.in)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
      string(REGEX REPLACE "/.*$" "" included_folder "${included}")
      string(REGEX MATCH "^[^/]+/[^/]+" included_subfolder "${included}")
      list(FIND ARGN ${included_folder} allowed)
      if(allowed EQUAL -1)
        list(FIND ARGN ${included_subfolder} allowed)
      endif()
      list(FIND shared_program_headers ${included} shared)
      # The framework and the layouts lie under every program: the shared
      # header of a program is not theirs to include.
      if(allowed EQUAL -1 AND (folder STREQUAL "framework" OR folder STREQUAL "${layouts_folder}" OR shared EQUAL -1))
        file(RELATIVE_PATH where ${SOURCE_DIR} ${source})
        list(APPEND violations "${where}: includes ${included}")
      endif()
    endforeach()
  endforeach()
  set(violations ${violations} PARENT_SCOPE)
endfunction()

check_folder(framework framework)

set(below framework/unwind.h)
foreach(layer ${framework_layers})
  string(REPLACE "," ";" layer_folders "${layer}")
  foreach(folder ${layer_folders})
    check_folder(framework/${folder} framework/${folder} ${below})
  endforeach()
  foreach(folder ${layer_folders})
    list(APPEND below framework/${folder})
  endforeach()
endforeach()

check_folder(${layouts_folder} framework ${layouts_folder})

set(below)
foreach(tool ${tool_layers})
  if(EXISTS ${SOURCE_DIR}/${tool})
    check_folder(${tool} framework ${layouts_folder} ${tool} ${below})
  endif()
  list(APPEND below ${tool})
endforeach()

file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder ${folders})
  list(FIND not_programs ${folder} skipped)
  if(skipped EQUAL -1 AND EXISTS ${SOURCE_DIR}/${folder}/CMakeLists.txt)
    check_folder(${folder} framework ${layouts_folder} ${folder})
  endif()
endforeach()

if(violations)
  list(JOIN violations "\n  " text)
  message(FATAL_ERROR "includes across the layers (see docs/architecture.md):\n  ${text}")
endif()
