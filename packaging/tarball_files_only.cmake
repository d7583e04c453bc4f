# CPack runs this on the finished packages. The tarball is repacked with its
# files and links alone, no folder entries: unpacked into ~/.local, a folder
# entry would set the mode (and, for root, the owner) of a folder that
# already exists, such as a ~/.local/share kept at 0700. tar creates the
# folders it misses with the user's umask and leaves the others alone.
foreach(package ${CPACK_PACKAGE_FILES})
  if(NOT package MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  set(tree ${package}.tree)
  file(REMOVE_RECURSE ${tree})
  file(MAKE_DIRECTORY ${tree})
  execute_process(COMMAND tar -xzf ${package} -C ${tree} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
  list(SORT entries)
  list(JOIN entries "\n" listing)
  file(WRITE ${package}.list "${listing}\n")
  # Owned by root, sorted, no time stamp in the gzip header.
  execute_process(
    COMMAND tar --create --no-recursion --verbatim-files-from --files-from=${package}.list
            --owner=0 --group=0 --numeric-owner --format=gnu
            --use-compress-program "gzip -9n" --file=${package}
    WORKING_DIRECTORY ${tree}
    COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${tree} ${package}.list)
endforeach()
