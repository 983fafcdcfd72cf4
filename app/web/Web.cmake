# The web build's lotwhirl: lotwhirl.js, lotwhirl.wasm and lotwhirl.data (the assets and the font),
# for the page in this folder (scripts/web.sh puts them together under build/web/).
add_executable(lotwhirl "${CMAKE_CURRENT_SOURCE_DIR}/web/main.cpp")
target_link_libraries(lotwhirl PRIVATE lotwhirl_app lotwhirl_platform)
# The fonts keep their desktop paths in the page's files; scripts/web.sh gives them cut down to
# the characters the text renderer draws.
set(web_font_dir /usr/share/fonts/truetype/dejavu)
set(LOTWHIRL_WEB_FONTS "${web_font_dir}" CACHE PATH "Folder of the DejaVuSans faces the page carries")
set(web_fonts "${LOTWHIRL_WEB_FONTS}/DejaVuSans.ttf" "${LOTWHIRL_WEB_FONTS}/DejaVuSans-Bold.ttf")
set(web_glue "${CMAKE_SOURCE_DIR}/engine/platform/web/web.js")
target_link_options(lotwhirl PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString -lidbfs.js
  "SHELL:--pre-js ${web_glue}"
  "SHELL:--preload-file ${LOTWHIRL_SOURCE_ASSETS}@/assets"
  "SHELL:--preload-file ${LOTWHIRL_WEB_FONTS}/DejaVuSans.ttf@${web_font_dir}/DejaVuSans.ttf"
  "SHELL:--preload-file ${LOTWHIRL_WEB_FONTS}/DejaVuSans-Bold.ttf@${web_font_dir}/DejaVuSans-Bold.ttf")
set_target_properties(lotwhirl PROPERTIES SUFFIX ".js" LINK_DEPENDS "${web_glue};${web_fonts}")
