# CPack runs this on the tarball's staging tree, before packing it.
#
# The tarball is unpacked into a prefix of the user's own, most often
# ~/.local, whose bin/ a desktop session has on PATH only if it existed at
# login. The desktop entry's Exec must not depend on that, or the menu
# hides the entry ("no such application") until the next login. So its
# entry looks for the program on PATH, then under ~/.local/bin.
#
# The lintian overrides speak to Debian's tools only; they stay in the .deb.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(entry ${root}/share/applications/com.orbwright.velto.desktop)
if(NOT EXISTS ${entry})
  message(FATAL_ERROR "no desktop entry in the tarball's tree: ${entry}")
endif()
file(READ ${entry} text)
# In an Exec value, a quoted argument escapes " and $ with a backslash, and
# the file's string syntax doubles that backslash; %% is a literal %.
set(exec [=[Exec=sh -c "command -v velto >/dev/null && exec velto \\"\\$@\\"; exec \\"\\$HOME/.local/bin/velto\\" \\"\\$@\\"" velto %f]=])
string(REGEX REPLACE "\nExec=velto %f\n" "\n${exec}\n" relocatable "${text}")
if(relocatable STREQUAL text)
  message(FATAL_ERROR "the desktop entry's Exec line is not 'Exec=velto %f'")
endif()
file(WRITE ${entry} "${relocatable}")
file(REMOVE_RECURSE ${root}/share/lintian)
