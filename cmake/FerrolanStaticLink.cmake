# How ferrolan and ferrolan88 are linked: FERROLAN_STATIC_LIBS, and the two functions that apply it
# to the core library and to each program. Included by the top CMakeLists.txt after the package
# checks (PNG::PNG and the PkgConfig targets must exist).

# A program that starts in well under a millisecond has no shared libraries to map and
# relocate: with FERROLAN_STATIC the two programs are static PIEs, the C and C++ libraries and
# png, z, readline, tinfo, chafa, glib and pcre2 taken from their static archives. Where an
# archive is missing or the trial link fails, they link the shared libraries and only the C++
# runtime statically. The tests and the benchmarks always link the shared libraries. A target
# whose FERROLAN_STATIC_LINK property is set gets the archives in place of the shared libraries.
# The linker's warnings that getpwnam and its kin need the C library's shared modules at run
# time are expected: only readline's ~user expansion and glib's user lookups reach them, which
# the program does not use; a build is meant for the system it was built on.
set(FERROLAN_SHARED_LIBS PNG::PNG PkgConfig::TINFO PkgConfig::READLINE PkgConfig::CHAFA)
set(FERROLAN_STATIC_LIBS "")
if(FERROLAN_STATIC AND NOT FERROLAN_SANITIZE)
  pkg_check_modules(FERROLAN_DEPS QUIET libpng tinfo readline chafa)
  # Each library once, at its last place in pkg-config's order: after everything that needs it.
  set(names ${FERROLAN_DEPS_STATIC_LIBRARIES})
  list(REVERSE names)
  list(REMOVE_DUPLICATES names)
  list(REVERSE names)
  set(archives_found TRUE)
  foreach(name IN LISTS names)
    if(name MATCHES "^(m|pthread|dl|rt|c)$")
      list(APPEND FERROLAN_STATIC_LIBS -l${name})
      continue()
    endif()
    find_library(FERROLAN_ARCHIVE_${name} NAMES lib${name}.a
                 HINTS ${FERROLAN_DEPS_STATIC_LIBRARY_DIRS})
    if(NOT FERROLAN_ARCHIVE_${name})
      message(STATUS "No static lib${name}.a: the programs link the shared libraries")
      set(archives_found FALSE)
    endif()
    list(APPEND FERROLAN_STATIC_LIBS ${FERROLAN_ARCHIVE_${name}})
  endforeach()
  list(APPEND FERROLAN_STATIC_LIBS -pthread)
  if(NOT FERROLAN_DEPS_FOUND OR NOT archives_found)
    set(FERROLAN_STATIC_LIBS "")
  else()
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fPIE)
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    set(CMAKE_REQUIRED_LIBRARIES ${FERROLAN_STATIC_LIBS})
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([[
      #include <string>
      extern "C" {
      const char* zlibVersion(void);
      unsigned png_access_version_number(void);
      int tigetnum(const char*);
      extern const char* rl_library_version;
      void* chafa_term_db_get_default(void);
      void g_free(void*);
      }
      int main(int argc, char**) {
        std::string s(zlibVersion());
        if (argc > 9) {
          g_free(chafa_term_db_get_default());
          return static_cast<int>(png_access_version_number()) + tigetnum("lines") +
                 static_cast<int>(s.size()) + rl_library_version[0];
        }
        return 0;
      }]] FERROLAN_STATIC_PIE_LINKS)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_LIBRARIES)
    unset(CMAKE_REQUIRED_QUIET)
    if(NOT FERROLAN_STATIC_PIE_LINKS)
      message(STATUS "A static PIE does not link here: the programs link the shared libraries")
      set(FERROLAN_STATIC_LIBS "")
    endif()
  endif()
endif()

# The compiler runtime's processor detection (libgcc's cpuinfo.o) runs from a constructor at
# every start: a dozen CPUID instructions, several microseconds each in a virtual machine. Only
# the picture library reads its answer, and it calls the detection itself first. The static
# programs link a copy of the object without its constructor, which stands in for libgcc's.
# An archive's member extracted into ${CMAKE_BINARY_DIR}/<dir> and rewritten by objcopy with the
# options that follow; out names the rewritten object, or is empty where a step fails.
function(ferrolan_rewrite_member archive member dir out)
  set(${out} "" PARENT_SCOPE)
  set(work ${CMAKE_BINARY_DIR}/${dir})
  file(MAKE_DIRECTORY ${work})
  execute_process(COMMAND ${CMAKE_AR} x ${archive} ${member} WORKING_DIRECTORY ${work}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed OR NOT EXISTS ${work}/${member})
    return()
  endif()
  execute_process(COMMAND ${CMAKE_OBJCOPY} ${ARGN} ${work}/${member} ${work}/lazy.o
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(NOT failed)
    set(${out} ${work}/lazy.o PARENT_SCOPE)
  endif()
endfunction()

set(FERROLAN_LAZY_CPUINFO "")
if(FERROLAN_STATIC_LIBS AND CMAKE_AR AND CMAKE_OBJCOPY)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(NOT failed AND EXISTS "${libgcc}")
    ferrolan_rewrite_member(${libgcc} cpuinfo.o lazy_cpuinfo FERROLAN_LAZY_CPUINFO
                            --remove-section=.init_array*)
  endif()
endif()
# glib's constructor (glib-init.c) reads its environment variables, makes its quark and error
# tables and asks the clock at every start: some 6 page faults, for a library only the pictures
# use. The static programs link a copy of that object whose constructor is moved to the section
# ferrolan_glib_init, which the picture code runs before its first call into the library
# (results/graphics/term_picture.cpp).
set(FERROLAN_LAZY_GLIB_INIT "")
if(FERROLAN_STATIC_LIBS AND FERROLAN_ARCHIVE_glib-2.0 AND CMAKE_AR AND CMAKE_OBJCOPY)
  ferrolan_rewrite_member(${FERROLAN_ARCHIVE_glib-2.0} glib-init.c.o lazy_glib_init
                          FERROLAN_LAZY_GLIB_INIT --rename-section .init_array=ferrolan_glib_init)
endif()
# Packed relative relocations: the start-up relocation of a static PIE reads a bitmap of some
# 1.4 KB instead of 6,200 entries of 24 bytes (150 KB, 3 page faults), 21,000 instructions less.
# Taken where the linker writes them and the C library's start-up applies them (a test program
# with a table of pointers runs).
if(FERROLAN_STATIC_LIBS)
  include(CheckCXXSourceRuns)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie -Wl,-z,pack-relative-relocs)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs([[
    static int a, b, c;
    static int* volatile table[] = {&a, &b, &c, &a, &b, &c, &a, &b};  // read at run time
    int main() {
      int n = 0;
      for (int* volatile& p : table) n += (p == &a) + 2 * (p == &b) + 4 * (p == &c);
      return n == 17 ? 0 : 1;
    }]] FERROLAN_PACKED_RELOCS_RUN)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
endif()
set(FERROLAN_HOT_SECTIONS ${CMAKE_CURRENT_LIST_DIR}/hot_sections.ld)
# The core library: the archives for a target whose FERROLAN_STATIC_LINK property is set, the
# shared libraries for every other.
function(ferrolan_link_core target)
  target_link_libraries(${target} PUBLIC
    "$<IF:$<BOOL:$<TARGET_PROPERTY:FERROLAN_STATIC_LINK>>,${FERROLAN_STATIC_LIBS},${FERROLAN_SHARED_LIBS}>")
  if(FERROLAN_STATIC_LIBS)
    # A section for each function, so that the static programs' link can order them.
    target_compile_options(${target} PRIVATE -fPIE -ffunction-sections)
  endif()
endfunction()

# A program: a static PIE where the archives link, otherwise the shared libraries with the C++
# runtime linked statically.
function(ferrolan_link_program program)
  if(FERROLAN_STATIC_LIBS)
    set_target_properties(${program} PROPERTIES FERROLAN_STATIC_LINK ON)
    target_compile_options(${program} PRIVATE -fPIE -ffunction-sections)
    target_link_options(${program} PRIVATE -static-pie)
    # The code a usual run executes lies side by side (cmake/hot_sections.ld, written by
    # tools/hot_sections.py from the linker's map): a start faults in a few windows of code
    # instead of some 25.
    target_link_options(${program} PRIVATE -Wl,-T,${FERROLAN_HOT_SECTIONS}
                        -Wl,-Map=$<TARGET_FILE:${program}>.map)
    set_property(TARGET ${program} APPEND PROPERTY LINK_DEPENDS ${FERROLAN_HOT_SECTIONS})
    if(FERROLAN_PACKED_RELOCS_RUN)
      target_link_options(${program} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
    if(FERROLAN_LAZY_CPUINFO)
      target_link_libraries(${program} PRIVATE ${FERROLAN_LAZY_CPUINFO})
    endif()
    if(FERROLAN_LAZY_GLIB_INIT)
      target_link_libraries(${program} PRIVATE ${FERROLAN_LAZY_GLIB_INIT})
    endif()
  elseif(NOT FERROLAN_SANITIZE)
    target_link_options(${program} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
