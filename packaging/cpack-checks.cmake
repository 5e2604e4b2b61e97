# Read by cpack before it packs: a package whose changelog does not begin with its own version would
# tell the operator the wrong story about what changed.
file(STRINGS "${CPACK_LUMIVAR_CHANGELOG}" newest LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern "${CPACK_PACKAGE_VERSION}")
if(NOT newest MATCHES "^lumivar \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry must be for version ${CPACK_PACKAGE_VERSION}, "
                      "not \"${newest}\"")
endif()
