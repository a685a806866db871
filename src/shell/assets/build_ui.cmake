# Runs the web UI's build (cmake -P): UI_DIR, OUT_DIR (vantrel's pages), CLIENT_OUT_DIR
# (vantrel-client's pages), NPM and STAMP are given by the caller.
if(NOT NPM OR NOT EXISTS "${NPM}")
  message(FATAL_ERROR "npm was not found. Run ./scripts/setup, which installs what the build needs, "
                      "then configure again.")
endif()
if(NOT EXISTS "${UI_DIR}/node_modules")
  message(FATAL_ERROR "${UI_DIR}/node_modules is missing, so the pages of vantrel cannot be built. "
                      "Run ./scripts/setup (it runs `npm ci` in ui/).")
endif()
if("${UI_DIR}/package-lock.json" IS_NEWER_THAN "${UI_DIR}/node_modules/.package-lock.json")
  message(WARNING "ui/package-lock.json is newer than ui/node_modules: run ./scripts/setup to update them.")
endif()
set(ENV{VANTREL_UI_OUT_DIR} "${OUT_DIR}")
set(ENV{VANTREL_CLIENT_UI_OUT_DIR} "${CLIENT_OUT_DIR}")
execute_process(COMMAND "${NPM}" --prefix "${UI_DIR}" run --silent build RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the web UI's build failed (${result})")
endif()
file(TOUCH "${STAMP}")
