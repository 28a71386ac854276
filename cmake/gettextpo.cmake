# The PO tools' libraries: gettext's libgettextpo for PO files, iconv for
# code pages and GNU libunistring for Unicode's composed form. Where any is
# missing (the Windows cross build among others), KVAT_PO_TOOLS is off,
# kvat2po, po2kvat and kvatview are left out and a warning says so;
# everything else builds all the same.
find_path(KVAT_GETTEXTPO_INCLUDE_DIR gettext-po.h)
find_library(KVAT_GETTEXTPO_LIBRARY gettextpo)
find_path(KVAT_UNISTRING_INCLUDE_DIR uninorm.h)
find_library(KVAT_UNISTRING_LIBRARY unistring)
# The archive, where there is one, for the programs that start fastest
# without another shared library to load (the target property
# KVAT_STATIC_UNISTRING of the program that links it).
find_library(KVAT_UNISTRING_STATIC_LIBRARY NAMES libunistring.a)
find_package(Iconv QUIET)
# The conversion layer of platform/ (iconv and libunistring on POSIX hosts,
# the host's own API on Windows).
if(KVAT_UNISTRING_INCLUDE_DIR AND KVAT_UNISTRING_LIBRARY AND Iconv_FOUND AND NOT WIN32)
  add_library(kvat_unistring INTERFACE)
  target_include_directories(kvat_unistring SYSTEM INTERFACE ${KVAT_UNISTRING_INCLUDE_DIR})
  if(KVAT_UNISTRING_STATIC_LIBRARY AND NOT KVAT_SANITIZE)
    target_link_libraries(kvat_unistring INTERFACE
      "$<IF:$<BOOL:$<TARGET_PROPERTY:KVAT_STATIC_UNISTRING>>,${KVAT_UNISTRING_STATIC_LIBRARY},${KVAT_UNISTRING_LIBRARY}>")
  else()
    target_link_libraries(kvat_unistring INTERFACE ${KVAT_UNISTRING_LIBRARY})
  endif()
  target_link_libraries(kvat_unistring INTERFACE Iconv::Iconv)
  set(KVAT_TEXT_CONVERSION posix)
elseif(WIN32)
  set(KVAT_TEXT_CONVERSION win32)
else()
  set(KVAT_TEXT_CONVERSION none)
  message(WARNING "GNU libunistring (Debian: libunistring-dev) or iconv not found: kvat's --charset and "
          "--source-charset know no code page.")
endif()
if(KVAT_GETTEXTPO_INCLUDE_DIR AND KVAT_GETTEXTPO_LIBRARY AND KVAT_UNISTRING_INCLUDE_DIR AND KVAT_UNISTRING_LIBRARY
   AND Iconv_FOUND)
  set(KVAT_PO_TOOLS ON)
  add_library(kvat_gettextpo INTERFACE)
  target_include_directories(kvat_gettextpo SYSTEM INTERFACE ${KVAT_GETTEXTPO_INCLUDE_DIR})
  target_link_libraries(kvat_gettextpo INTERFACE ${KVAT_GETTEXTPO_LIBRARY} Iconv::Iconv)
else()
  set(KVAT_PO_TOOLS OFF)
  set(missing "")
  if(NOT KVAT_GETTEXTPO_INCLUDE_DIR OR NOT KVAT_GETTEXTPO_LIBRARY)
    list(APPEND missing "libgettextpo (Debian: libgettextpo-dev)")
  endif()
  if(NOT KVAT_UNISTRING_INCLUDE_DIR OR NOT KVAT_UNISTRING_LIBRARY)
    list(APPEND missing "GNU libunistring (Debian: libunistring-dev)")
  endif()
  if(NOT Iconv_FOUND)
    list(APPEND missing "iconv")
  endif()
  list(JOIN missing " and " missing)
  message(WARNING "${missing} not found, so kvat2po, po2kvat and kvatview are not built; the other programs "
          "still build. To build them, install what is missing.")
endif()
