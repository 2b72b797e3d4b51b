# Run by cpack once the files are staged and before they are packed (CPACK_PRE_BUILD_SCRIPTS).
# For the .deb it adds and changes what Debian's policy asks of a package, so that
# `cmake --install` itself stays plain:
# - every manual page compressed with gzip -9n (best compression, no name or time stamp,
#   so the same page always gives the same bytes);
# - the licence as /usr/share/doc/zozizavi/copyright in the machine-readable format, in
#   place of the plain LICENSE;
# - packaging/changelog, whose newest entry must be the version being packed, as
#   changelog.gz;
# - the programs without the compilers' version notes (.comment), as Debian strips them.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc_dir "${root}/share/doc/${CPACK_PACKAGE_NAME}")

function(fail text)
  message(FATAL_ERROR "Debian package: ${text}")
endfunction()

function(gzip_best file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("gzip could not compress ${file}")
  endif()
endfunction()

file(GLOB_RECURSE manual_pages LIST_DIRECTORIES false "${root}/share/man/*")
foreach(page ${manual_pages})
  if(NOT page MATCHES "\\.gz$")
    gzip_best("${page}")
  endif()
endforeach()

# The copyright file: the notice and the permission text of LICENSE, which must be the MIT
# licence (Debian's name for it is Expat). In the field the text's lines are indented by one
# blank and an empty line is written as " .".
file(READ "${CPACK_RESOURCE_FILE_LICENSE}" licence)
if(NOT licence MATCHES "^MIT License\n")
  fail("${CPACK_RESOURCE_FILE_LICENSE} is not the MIT licence: the copyright file would misname it")
endif()
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+([^\n].*[^\n])\n*$")
  fail("${CPACK_RESOURCE_FILE_LICENSE} has no \"Copyright (c) ...\" line followed by the licence")
endif()
set(notice "${CMAKE_MATCH_1}")
set(licence_text "${CMAKE_MATCH_2}")
while(licence_text MATCHES "\n\n")
  string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
endwhile()
string(REPLACE "\n" "\n " licence_text "${licence_text}")
file(WRITE "${doc_dir}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${notice}
License: Expat

License: Expat
 ${licence_text}
")
file(REMOVE "${doc_dir}/LICENSE")

# The changelog, in Debian's format: its first line names the package and the version.
file(READ "${CPACK_ZOZIZAVI_CHANGELOG}" changelog)
string(REGEX MATCH "^[^\n]*" newest_entry "${changelog}")
set(expected "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) ")
string(FIND "${newest_entry}" "${expected}" position)
if(NOT position EQUAL 0)
  fail("the newest entry of ${CPACK_ZOZIZAVI_CHANGELOG} is '${newest_entry}', not version \
${CPACK_PACKAGE_VERSION}: add an entry for it at the top")
endif()
file(COPY_FILE "${CPACK_ZOZIZAVI_CHANGELOG}" "${doc_dir}/changelog")
gzip_best("${doc_dir}/changelog")

file(GLOB programs LIST_DIRECTORIES false "${root}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_ZOZIZAVI_OBJCOPY}" --remove-section=.comment "${program}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("objcopy could not remove the .comment section of ${program}")
  endif()
endforeach()
