# The kvat package: the programs as imported targets kvat::kvat,
# kvat::parclear, kvat::scrclear (and the others that were installed), and
# kvat_add_texts, which compiles an application's text sources with kvat, and
# kvat_add_translations, which compiles its translations (PO files), and
# kvat_add_preview, which draws a source's texts in their boxes (kvatview).
if(CMAKE_VERSION VERSION_LESS 3.25)
  set(kvat_FOUND FALSE)
  set(kvat_NOT_FOUND_MESSAGE "the kvat package needs CMake 3.25 or later (this is ${CMAKE_VERSION})")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/kvat-targets.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/kvat_texts.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/kvat_translations.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/kvat_preview.cmake")
