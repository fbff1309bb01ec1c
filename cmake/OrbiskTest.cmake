# orbisk_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS thread ...])
# Builds one GoogleTest executable and registers its tests with CTest.
# Every test runs headless: SDL's dummy drivers, and a private registry file
# and runtime folder of its own. Every partly redrawn frame is checked against
# the same frame drawn whole.
find_package(GTest REQUIRED)
include(GoogleTest)

function(orbisk_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} orbisk_warnings GTest::gtest GTest::gmock GTest::gtest_main)
  set(scratch ${CMAKE_BINARY_DIR}/test-scratch/${T_NAME})
  # The runtime folder holds the single-instance socket, whose path must stay
  # short (a UNIX socket path has room for about a hundred bytes), so it lives
  # under /tmp, named by a hash of the scratch folder.
  string(MD5 runtime_hash "${scratch}")
  string(SUBSTRING "${runtime_hash}" 0 12 runtime_hash)
  set(runtime /tmp/orbisk-test-${runtime_hash})
  file(MAKE_DIRECTORY ${scratch} ${scratch}/config ${scratch}/data ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  # One label per test: "thread" for tests that run real threads (CI runs
  # those under ThreadSanitizer too), "unit" for the rest.
  if("thread" IN_LIST T_LABELS)
    set(label thread)
  else()
    set(label unit)
  endif()
  # The environment comes through a launcher, which also covers the test
  # listing at test time (gtest_discover_tests cannot carry a list of
  # variables in its properties).
  set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR
    env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ORBISK_SCRATCH=${scratch}
        XDG_CONFIG_HOME=${scratch}/config XDG_DATA_HOME=${scratch}/data
        XDG_RUNTIME_DIR=${runtime} ORBISK_CHECK_REDRAW=1)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT 300)
endfunction()
