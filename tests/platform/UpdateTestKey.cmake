# A key pair for signing test update feeds, made once per build folder.
# Programs built for tests carry its public half instead of the product key.
include_guard(GLOBAL)

find_program(JORV_OPENSSL openssl)
set(JORV_TEST_KEY_DIR "${CMAKE_BINARY_DIR}/test-keys")
set(JORV_UPDATE_TEST_KEY_HEADER "${CMAKE_BINARY_DIR}/generated/tests/updatetestkey.h")
if(JORV_OPENSSL)
  file(MAKE_DIRECTORY "${JORV_TEST_KEY_DIR}")
  set(_pem "${JORV_TEST_KEY_DIR}/update-test-key.pem")
  set(_der "${JORV_TEST_KEY_DIR}/update-test-key.pub.der")
  if(NOT EXISTS "${_pem}")
    execute_process(COMMAND "${JORV_OPENSSL}" ecparam -name prime256v1 -genkey -noout -out "${_pem}"
      RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  endif()
  execute_process(COMMAND "${JORV_OPENSSL}" ec -in "${_pem}" -pubout -outform DER -out "${_der}"
    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  if(_rc EQUAL 0)
    file(READ "${_der}" _hex HEX)
    string(LENGTH "${_hex}" _len)
    math(EXPR _start "${_len} - 128")
    string(SUBSTRING "${_hex}" ${_start} 128 JORV_UPDATE_TEST_KEY_HEX)
    file(READ "${_pem}" JORV_UPDATE_TEST_KEY_PEM)
    file(CONFIGURE OUTPUT "${JORV_UPDATE_TEST_KEY_HEADER}" CONTENT
"#pragma once
// Generated test key pair for signing update feeds in tests.
inline constexpr char kUpdateTestKeyHex[] = \"@JORV_UPDATE_TEST_KEY_HEX@\";
inline constexpr char kUpdateTestKeyPem[] = R\"pem(@JORV_UPDATE_TEST_KEY_PEM@)pem\";
" @ONLY)
    set(JORV_HAVE_UPDATE_TEST_KEY ON)
  endif()
endif()
if(NOT JORV_HAVE_UPDATE_TEST_KEY)
  message(STATUS "openssl not found: tests of programs with a test update key are left out")
endif()
