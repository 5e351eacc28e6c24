# Run by CPack once it has made the Debian packages (CPACK_POST_BUILD_SCRIPTS), to put right in
# their control archives what this CPack gets wrong or cannot say:
# - it calls ldconfig from a postinst and a postrm, also for a library in a private directory:
#   those go, and a package with a public library (the one with a shlibs file) gets dpkg's
#   ldconfig trigger instead;
# - the md5sums of a -dbgsym package name the files by their paths on the build machine;
# - a -dbgsym package has no documentation directory: it gets the link to its package's one
#   that Debian's own debugging symbol packages have (it depends on that exact version);
# - the packages in CPACK_ZORV_MULTIARCH_SAME (and their debugging symbols) are
#   "Multi-Arch: same";
# - the files of a -dbgsym package are data, not programs (CPack keeps the modes of the
#   binaries they come from);
# - a package with a symbols template in CPACK_ZORV_CONTROL_DIR (PACKAGE.symbols) gets its
#   symbols file from dpkg-gensymbols, which fails when the libraries export more or less than
#   the template says; maintainer scripts there (PACKAGE.postinst, PACKAGE.prerm) are added.
find_program(ZORV_DPKG_DEB dpkg-deb REQUIRED)
find_program(ZORV_DPKG_GENSYMBOLS dpkg-gensymbols REQUIRED)

function(zorv_run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
        message(FATAL_ERROR "${ARGN} failed: ${out}")
    endif()
endfunction()

# The md5sums file of the files below tree, as dpkg wants it.
function(zorv_write_md5sums tree)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/*)
    list(SORT files)
    set(sums "")
    foreach(path IN LISTS files)
        if(NOT path MATCHES "^DEBIAN/" AND NOT IS_SYMLINK ${tree}/${path})
            file(MD5 ${tree}/${path} sum)
            string(APPEND sums "${sum}  ${path}\n")
        endif()
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(tree ${package}.tree)
    file(REMOVE_RECURSE ${tree})
    zorv_run(${ZORV_DPKG_DEB} --raw-extract ${package} ${tree})
    set(control_dir ${tree}/DEBIAN)

    file(READ ${control_dir}/control control)
    string(REGEX MATCH "(^|\n)Package: ([^\n]+)" found "${control}")
    set(name ${CMAKE_MATCH_2})
    string(REGEX REPLACE "-dbgsym$" "" base ${name})
    if(base IN_LIST CPACK_ZORV_MULTIARCH_SAME AND NOT control MATCHES "Multi-Arch:")
        string(REGEX REPLACE "(Architecture: [^\n]+\n)" "\\1Multi-Arch: same\n" control "${control}")
        file(WRITE ${control_dir}/control "${control}")
    endif()

    foreach(script postinst postrm)
        if(EXISTS ${control_dir}/${script})
            file(READ ${control_dir}/${script} text)
            if(NOT text MATCHES "ldconfig")
                message(FATAL_ERROR "${package}: a ${script} that does more than call ldconfig")
            endif()
            file(REMOVE ${control_dir}/${script})
        endif()
    endforeach()
    if(EXISTS ${control_dir}/shlibs)
        file(WRITE ${control_dir}/triggers "activate-noawait ldconfig\n")
    endif()
    foreach(script postinst prerm)
        if(EXISTS ${CPACK_ZORV_CONTROL_DIR}/${name}.${script})
            file(COPY_FILE ${CPACK_ZORV_CONTROL_DIR}/${name}.${script} ${control_dir}/${script})
            file(CHMOD ${control_dir}/${script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        endif()
    endforeach()
    if(EXISTS ${CPACK_ZORV_CONTROL_DIR}/${name}.symbols)
        file(GLOB_RECURSE libraries LIST_DIRECTORIES false ${tree}/usr/lib/*.so.*)
        set(shared "")
        foreach(library IN LISTS libraries)
            if(NOT IS_SYMLINK ${library})
                list(APPEND shared -e${library})
            endif()
        endforeach()
        zorv_run(${ZORV_DPKG_GENSYMBOLS} -p${name} -P${tree} -v${CPACK_ZORV_DEB_VERSION} -c4
            -I${CPACK_ZORV_CONTROL_DIR}/${name}.symbols -O${control_dir}/symbols ${shared})
        file(CHMOD ${control_dir}/symbols PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()

    if(NOT name STREQUAL base)
        file(GLOB_RECURSE debug_files LIST_DIRECTORIES false ${tree}/usr/lib/debug/*)
        foreach(debug_file IN LISTS debug_files)
            if(NOT IS_SYMLINK ${debug_file})
                file(CHMOD ${debug_file} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
            endif()
        endforeach()
        file(MAKE_DIRECTORY ${tree}/usr/share/doc)
        file(CREATE_LINK ${base} ${tree}/usr/share/doc/${name} SYMBOLIC)
        zorv_write_md5sums(${tree})
    endif()

    zorv_run(${ZORV_DPKG_DEB} --root-owner-group --build ${tree} ${package})
    file(REMOVE_RECURSE ${tree})
endforeach()
