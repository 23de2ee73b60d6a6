# Read by cpack before it makes the Debian package. Without dpkg-shlibdeps CPack
# would make a package that depends on nothing, which installs and then cannot
# start for want of its libraries; without file it cannot tell the programs from
# the data. Either stops the package with what to install.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(dpkg_shlibdeps dpkg-shlibdeps)
  find_program(file_command file)
  if(NOT dpkg_shlibdeps OR NOT file_command)
    message(FATAL_ERROR "the package needs dpkg-shlibdeps, which finds the libraries the programs link, and "
                        "file (Debian: apt-get install dpkg-dev file; scripts/package.sh installs them itself)")
  endif()
endif()
