# Run by the build: writes the commit the programs are built from into OUTPUT (a source file
# of the platform library), and only when it changed, so that an unchanged tree rebuilds
# nothing. Outside a git checkout (or without git) the commit is "unknown".
execute_process(
  COMMAND git -C "${SOURCE_DIR}" describe --always --dirty --abbrev=12
  OUTPUT_VARIABLE commit
  RESULT_VARIABLE result
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT result EQUAL 0 OR commit STREQUAL "")
  set(commit "unknown (not built from a git checkout)")
endif()
set(text "// Made by the build (cmake/build_commit.cmake): the commit the programs are built from.
#include \"platform/assembly/program.h\"

const char* const platform::kBuildCommit = \"${commit}\";
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
