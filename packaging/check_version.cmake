# Fails when a place that carries the version disagrees with project():
#   cmake -DVERSION=… -DSOURCE_DIR=… -DMETAINFO=… -DMAN_PAGE=… -DHEADLESS=… -P check_version.cmake
set(problems "")
macro(expect what found)
  if(NOT "${found}" STREQUAL "${VERSION}")
    string(APPEND problems "\n  ${what}: '${found}'")
  endif()
endmacro()

file(READ ${SOURCE_DIR}/frontend/package.json package_json)
string(JSON found GET "${package_json}" version)
expect("frontend/package.json" "${found}")

file(READ ${SOURCE_DIR}/frontend/package-lock.json lock_json)
string(JSON found GET "${lock_json}" version)
expect("frontend/package-lock.json" "${found}")
string(JSON found GET "${lock_json}" packages "" version)
expect("frontend/package-lock.json, root package" "${found}")

file(READ ${METAINFO} metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${metainfo}")
expect("AppStream metadata, newest release" "${CMAKE_MATCH_1}")

file(READ ${MAN_PAGE} man)
string(REGEX MATCH "\"Velto ([^\"]*)\"" _ "${man}")
expect("man page" "${CMAKE_MATCH_1}")

file(STRINGS ${SOURCE_DIR}/packaging/changelog top LIMIT_COUNT 1)
string(REGEX MATCH "^velto \\(([^)]*)\\)" _ "${top}")
expect("packaging/changelog, newest entry" "${CMAKE_MATCH_1}")

# The running program's own answer, through the built command core.
execute_process(
  COMMAND ${HEADLESS}
  INPUT_FILE ${CMAKE_CURRENT_LIST_DIR}/version_request.jsonl
  OUTPUT_VARIABLE reply
  RESULT_VARIABLE status)
set(found "exit ${status}: ${reply}")
if(status EQUAL 0)
  string(JSON found ERROR_VARIABLE json_error GET "${reply}" ok)
endif()
expect("cmd_get_version" "${found}")

if(problems)
  message(FATAL_ERROR "the version is ${VERSION} in CMakeLists.txt, but:${problems}")
endif()
message(STATUS "every copy of the version is ${VERSION}")
