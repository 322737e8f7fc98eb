# The metainfo with its releases written in from NEWS, before msgfmt translates it. Included by
# CMakeLists.txt, and run on its own by scripts/update-po to extract the texts:
#   cmake -DSOURCE_DIR=... -DOUT=... -DPROJECT_VERSION=... -P cmake/MetainfoTemplate.cmake
include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)

function(velmora_metainfo_template source out)
  velmora_read_news(${source}/NEWS "${VELMORA_MAINTAINER}" VELMORA_NEWS)
  set(VELMORA_RELEASES "${VELMORA_NEWS_XML}")
  configure_file(${source}/desktop/com.orbisk.velmora.metainfo.xml.in ${out} @ONLY)
  set(VELMORA_NEWS_DATE "${VELMORA_NEWS_DATE}" PARENT_SCOPE)
  set(VELMORA_NEWS_CHANGELOG "${VELMORA_NEWS_CHANGELOG}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  set(VELMORA_APP_ID com.orbisk.velmora)
  velmora_metainfo_template(${SOURCE_DIR} ${OUT})
endif()
