# Read by cpack: a package is made from an optimised build only, never from a debugging or
# sanitizer build.
if(CPACK_FAIRWAY_SANITIZE OR NOT CPACK_FAIRWAY_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  message(FATAL_ERROR "Make the package from an optimised build (Release or RelWithDebInfo, "
    "without FAIRWAY_SANITIZE); this one is '${CPACK_FAIRWAY_BUILD_TYPE}' "
    "with FAIRWAY_SANITIZE=${CPACK_FAIRWAY_SANITIZE}.")
endif()
