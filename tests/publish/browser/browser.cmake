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
  TIMEOUT 300)
