# Where the install step lays the program out, under any prefix: the program in bin/, its private
# helpers in libexec/orvane-photos/, its data in share/orvane-photos/, its licence texts in
# share/doc/orvane-photos/. The program finds its helpers and data relative to its own location.
# On Windows everything stays together in the program's folder.
include(GNUInstallDirs)
if(WIN32)
  set(ORVANE_INSTALL_LIBEXEC_DIR "${CMAKE_INSTALL_BINDIR}")
  set(ORVANE_INSTALL_DATA_DIR "${CMAKE_INSTALL_BINDIR}")
  set(ORVANE_INSTALL_DOC_DIR "${CMAKE_INSTALL_BINDIR}")
else()
  set(ORVANE_INSTALL_LIBEXEC_DIR "${CMAKE_INSTALL_LIBEXECDIR}/orvane-photos")
  set(ORVANE_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/orvane-photos")
  set(ORVANE_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/orvane-photos")
endif()
file(RELATIVE_PATH ORVANE_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_FULL_DATADIR}/orvane-photos")
file(RELATIVE_PATH ORVANE_LIBEXEC_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_FULL_LIBEXECDIR}/orvane-photos")
