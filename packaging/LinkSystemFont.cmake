# Install step: links the game's font to the copy a font package installs,
# instead of shipping a duplicate. Expects QUELLOR_FONT_LINK (the link's path
# below the install prefix) and QUELLOR_SYSTEM_FONT (the installed font).
#
# Debian wants links within one top-level folder (/usr) relative and links
# across folders absolute; the prefix is only known now, at install time.
set(link "${CMAKE_INSTALL_PREFIX}/${QUELLOR_FONT_LINK}")
get_filename_component(link_dir "${link}" DIRECTORY)
string(REGEX MATCH "^/[^/]*" link_top "${link}")
string(REGEX MATCH "^/[^/]*" font_top "${QUELLOR_SYSTEM_FONT}")
if(link_top STREQUAL font_top)
    file(RELATIVE_PATH target "${link_dir}" "${QUELLOR_SYSTEM_FONT}")
else()
    set(target "${QUELLOR_SYSTEM_FONT}")
endif()
message(STATUS "Installing: $ENV{DESTDIR}${link} -> ${target}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${link_dir}")
file(REMOVE "$ENV{DESTDIR}${link}")
file(CREATE_LINK "${target}" "$ENV{DESTDIR}${link}" SYMBOLIC RESULT failure)
if(failure)
    message(FATAL_ERROR "Can't link ${link} to ${target}: ${failure}")
endif()
