# Builds a small tree of three layers with the layer check as its build step, in one of the
# cases below, and checks that the build passes or stops with the check's report.
#   cmake -DCASE=<case> -DTOOLS=<tools folder> -DWORK=<scratch folder> -DGENERATOR=<generator>
#         -DCXX=<C++ compiler> -P LayersBuildTest.cmake
# The tree: low/ (target low) may use nothing, mid/ (mid) may use low/, high/ (high) may use
# mid/. mid's header includes low's, so mid links low PUBLIC; high's header includes nothing
# of mid, so high links mid PRIVATE.
#   clean            builds: includes in comments, in strings and in what #if 0 leaves out do
#                    not count, nor a digit separator
#   include          low/Low.cpp includes high/High.h: the build stops
#   inline_include   low/Low.inl, which Low.h includes, includes high/High.h: the build stops
#   active_branch    the #else of #if 0 includes high/High.h: the build stops
#   link             low links mid: the build stops
#   public_link      high links mid PUBLIC, which its headers do not need: the build stops
#   private_link     mid links low PRIVATE, though its header includes low's: the build stops
#   member           high/High.cpp defines a member of mid's class CMid: the build stops
# In every case high/High.cpp calls CMid's member from a line of its own, which does not count
# as a definition, and defines the members of a class of its own.
cmake_minimum_required(VERSION 3.25)
foreach(var CASE TOOLS WORK GENERATOR CXX)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "LayersBuildTest: give -D${var}=")
  endif()
endforeach()

set(src "${WORK}/${CASE}/src")
set(bin "${WORK}/${CASE}/build")
file(REMOVE_RECURSE "${WORK}/${CASE}")

set(low_cpp [[
#include "low/Low.h"

/* An include in a comment does not count:
#include "high/High.h"
*/
// #include "high/High.h"
#if 0
#include "high/High.h"
#endif
#if 1
#else
#include "high/High.h"
#endif
static const char* const kText = "/* not a comment";
static const long kBig = 1'000'000;
int Low() { return kText[0] == '/' && kBig > 0 ? LowInline() : 0; }
]])
set(low_inl [[
inline int LowInline() { return 1; }
]])
set(mid_cpp [[
#include "mid/Mid.h"

int MidTwice() { return 2 * Mid(); }
int CMid::Twice() { return MidTwice(); }
]])
set(high_cpp [[
#include "high/High.h"

#include "mid/Mid.h"

namespace {
struct Local {
    int Value() const;
};
}
static const int kTwice = CMid::Twice();
int Local::Value() const { return kTwice; }
int High() { return Mid() + Local().Value(); }
]])
set(low_links "")
set(mid_links "target_link_libraries(mid PUBLIC low)")
set(high_links "target_link_libraries(high PRIVATE mid)")

if(CASE STREQUAL "clean")
  set(expect "")
elseif(CASE STREQUAL "include")
  string(PREPEND low_cpp "#include \"high/High.h\"\n")
  set(expect "low/Low.cpp: includes \"high/High.h\" from `high/`, which `low/` may not")
elseif(CASE STREQUAL "inline_include")
  string(PREPEND low_inl "#include \"high/High.h\"\n")
  set(expect "low/Low.inl: includes \"high/High.h\" from `high/`, which `low/` may not")
elseif(CASE STREQUAL "active_branch")
  string(APPEND low_cpp "#if 0\n#else\n#include \"high/High.h\"\n#endif\n")
  set(expect "low/Low.cpp: includes \"high/High.h\" from `high/`, which `low/` may not")
elseif(CASE STREQUAL "link")
  set(low_links "target_link_libraries(low PRIVATE mid)")
  set(expect "`low` \\(`low/`\\): links `mid` of `mid/`, which `low/` may not use")
elseif(CASE STREQUAL "public_link")
  set(high_links "target_link_libraries(high PUBLIC mid)")
  set(expect "`high` \\(`high/`\\): links `mid` PUBLIC, but no header of `high/` needs")
elseif(CASE STREQUAL "member")
  string(REPLACE "int CMid::Twice() { return MidTwice(); }\n" "" mid_cpp "${mid_cpp}")
  string(APPEND high_cpp "int CMid::Twice() { return 2; }\n")
  set(expect "high/High.cpp: defines CMid::Twice, a member of CMid \\(mid/Mid.h\\), outside `mid/`: define it in `mid/`")
elseif(CASE STREQUAL "private_link")
  set(mid_links "target_link_libraries(mid PRIVATE low)")
  set(expect "`mid` \\(`mid/`\\): its header mid/Mid.h includes headers of `low/`, which no PUBLIC link")
else()
  message(FATAL_ERROR "LayersBuildTest: no case ${CASE}")
endif()

file(WRITE "${src}/docs/architecture.md" [[
# Three layers

| folder | target | may use |
|---|---|---|
| `low/` | `low` | the standard library |
| `mid/` | `mid` | `low/` |
| `high/` | `high` | `mid/` |
]])
file(WRITE "${src}/low/Low.h" "#pragma once\n\n#include \"low/Low.inl\"\n\nint Low();\n")
file(WRITE "${src}/low/Low.inl" "${low_inl}")
file(WRITE "${src}/low/Low.cpp" "${low_cpp}")
file(WRITE "${src}/mid/Mid.h"
     "#pragma once\n\n#include \"low/Low.h\"\n\ninline int Mid() { return Low(); }\n\nclass CMid {\npublic:\n    static int Twice();\n};\n")
file(WRITE "${src}/mid/Mid.cpp" "${mid_cpp}")
file(WRITE "${src}/high/High.h" "#pragma once\n\nint High();\n")
file(WRITE "${src}/high/High.cpp" "${high_cpp}")
foreach(folder low mid high)
  string(SUBSTRING "${folder}" 0 1 first)
  string(TOUPPER "${first}" first)
  string(SUBSTRING "${folder}" 1 -1 rest)
  file(WRITE "${src}/${folder}/CMakeLists.txt" "add_library(${folder} STATIC ${first}${rest}.cpp)
target_include_directories(${folder} PUBLIC \${PROJECT_SOURCE_DIR})
${${folder}_links}
")
endforeach()
file(WRITE "${src}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(Layers CXX)
include(\"${TOOLS}/Layers.cmake\")
add_subdirectory(low)
add_subdirectory(mid)
add_subdirectory(high)
brisel_check_layers()
")

execute_process(COMMAND ${CMAKE_COMMAND} -S "${src}" -B "${bin}" -G "${GENERATOR}" -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "LayersBuildTest: the tree of case ${CASE} does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${bin}"
                RESULT_VARIABLE built OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(expect STREQUAL "")
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "LayersBuildTest: case ${CASE} should build, but:\n${out}")
  endif()
  message(STATUS "LayersBuildTest: case ${CASE} builds")
  return()
endif()
if(built EQUAL 0)
  message(FATAL_ERROR "LayersBuildTest: case ${CASE} built, though the check should stop it:\n${out}")
endif()
# The report's long lines come wrapped.
string(REPLACE " " "[ \n]+" expect "${expect}")
if(NOT out MATCHES "${expect}")
  message(FATAL_ERROR "LayersBuildTest: case ${CASE} stopped without the report \"${expect}\":\n${out}")
endif()
# The check runs before anything compiles: no object of the tree was built.
file(GLOB_RECURSE objects "${bin}/*.o")
if(objects)
  message(FATAL_ERROR "LayersBuildTest: case ${CASE} compiled before the check stopped it: ${objects}")
endif()
message(STATUS "LayersBuildTest: the check stops the build of case ${CASE}")
