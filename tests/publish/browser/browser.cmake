# The published site in a real browser: a small program publishes a quality
# system into a temporary folder, then headless Chromium (Debian's chromium,
# driven by playwright-core from npm) reads it. The npm packages are installed
# into the build tree on first use.
add_executable(publish_browser_site ${CMAKE_CURRENT_LIST_DIR}/publish_site.cpp)
target_link_libraries(publish_browser_site PRIVATE vorn_testsupport)
if(TARGET vorn_site)
  add_dependencies(publish_browser_site vorn_site)
endif()

set(publish_browser_dir ${CMAKE_BINARY_DIR}/publish-browser)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package.json ${publish_browser_dir}/package.json COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package-lock.json ${publish_browser_dir}/package-lock.json COPYONLY)

add_test(NAME publish_browser
  COMMAND sh -c "cd '${publish_browser_dir}' && { cmp -s package-lock.json node_modules/.installed-lock \
|| { npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock; }; } \
&& node '${CMAKE_CURRENT_LIST_DIR}/site.test.js' '$<TARGET_FILE:publish_browser_site>'")
set_tests_properties(publish_browser PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC;NODE_PATH=${publish_browser_dir}/node_modules"
  TIMEOUT ${VORN_TEST_TIMEOUT})

# The crawl: the generator's small system with hostile text in every text
# column, published into a folder whose path holds capitals; every page opened.
add_executable(publish_hostile_site ${CMAKE_CURRENT_LIST_DIR}/publish_hostile_site.cpp)
target_link_libraries(publish_hostile_site PRIVATE vorn_testsupport)
add_dependencies(publish_hostile_site vorn_gendb)
if(TARGET vorn_site)
  add_dependencies(publish_hostile_site vorn_site)
endif()
add_test(NAME publish_browser_crawl
  COMMAND sh -c "cd '${publish_browser_dir}' && node '${CMAKE_CURRENT_LIST_DIR}/crawl.test.js' '$<TARGET_FILE:vorn_gendb>' '${CMAKE_BINARY_DIR}/VORN.STR' \
'$<TARGET_FILE:publish_hostile_site>'")
set_tests_properties(publish_browser_crawl PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC;NODE_PATH=${publish_browser_dir}/node_modules"
  FIXTURES_REQUIRED publish_browser_npm
  TIMEOUT ${VORN_TEST_TIMEOUT})

# The npm packages of both browser tests, installed once into the build tree.
add_test(NAME publish_browser_npm
  COMMAND sh -c "cd '${publish_browser_dir}' && { cmp -s package-lock.json node_modules/.installed-lock \
|| { npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.installed-lock; }; }")
set_tests_properties(publish_browser_npm PROPERTIES FIXTURES_SETUP publish_browser_npm TIMEOUT ${VORN_TEST_TIMEOUT})
set_tests_properties(publish_browser PROPERTIES FIXTURES_REQUIRED publish_browser_npm)

# Rich text as the browser shows it: each text of a seeded generated corpus and
# of a corpus of legacy texts (richtext/) read on its own, and read in the
# document page the program publishes from it. VORN_RICHTEXT_TEXTS sets how
# many generated texts (and VORN_RICHTEXT_SEED their seed).
add_executable(publish_richtext_pages ${CMAKE_CURRENT_LIST_DIR}/publish_richtext_pages.cpp)
target_link_libraries(publish_richtext_pages PRIVATE vorn_testsupport)
if(TARGET vorn_site)
  add_dependencies(publish_richtext_pages vorn_site)
endif()
add_test(NAME publish_browser_richtext
  COMMAND sh -c "cd '${publish_browser_dir}' && node '${CMAKE_CURRENT_LIST_DIR}/richtext.test.js' \
'$<TARGET_FILE:publish_richtext_pages>' '${CMAKE_CURRENT_LIST_DIR}/richtext'")
set_tests_properties(publish_browser_richtext PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;TZ=UTC;NODE_PATH=${publish_browser_dir}/node_modules"
  FIXTURES_REQUIRED publish_browser_npm
  TIMEOUT ${VORN_TEST_TIMEOUT})
