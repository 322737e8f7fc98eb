# The catalogues: po/<language>.po compiled to locale/<language>/LC_MESSAGES/velmora.mo in the
# build folder (where the game finds them, beside its binary) and installed under the prefix's
# locale folder; the desktop entry and the metainfo are translated from the same catalogues.
find_program(MSGFMT msgfmt REQUIRED)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS VELMORA_LANGUAGES REGEX "^[^#]")
string(REPLACE " " ";" VELMORA_LANGUAGES "${VELMORA_LANGUAGES}")
set(catalogues)
foreach(lang IN LISTS VELMORA_LANGUAGES)
  set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/velmora.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND ${MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/${lang}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${lang}.po)
  list(APPEND catalogues ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()

set(po_files)
foreach(lang IN LISTS VELMORA_LANGUAGES)
  list(APPEND po_files ${CMAKE_SOURCE_DIR}/po/${lang}.po)
endforeach()
set(desktop_out ${CMAKE_BINARY_DIR}/desktop/${VELMORA_APP_ID}.desktop)
set(metainfo_out ${CMAKE_BINARY_DIR}/desktop/${VELMORA_APP_ID}.metainfo.xml)
add_custom_command(OUTPUT ${desktop_out}
  COMMAND ${MSGFMT} --desktop --template=${CMAKE_SOURCE_DIR}/desktop/${VELMORA_APP_ID}.desktop.in
    -d ${CMAKE_SOURCE_DIR}/po -o ${desktop_out}
  DEPENDS ${CMAKE_SOURCE_DIR}/desktop/${VELMORA_APP_ID}.desktop.in ${po_files} ${CMAKE_SOURCE_DIR}/po/LINGUAS)
add_custom_command(OUTPUT ${metainfo_out}
  COMMAND ${MSGFMT} --xml --template=${metainfo_out}.in -d ${CMAKE_SOURCE_DIR}/po -o ${metainfo_out}
  DEPENDS ${metainfo_out}.in ${po_files} ${CMAKE_SOURCE_DIR}/po/LINGUAS)
add_custom_target(velmora_translations ALL DEPENDS ${catalogues} ${desktop_out} ${metainfo_out})
