// A small shell application for WebDriver: with --automation, WebKitWebDriver drives its "main"
// page, which shows whether it got the page interface and the version it reads through it.
#include <cstdio>
#include <map>
#include <string>

#include "shell/schemes/app_scheme.h"
#include "shell/builder.h"
#include "shell/e2e/test_assets.h"

namespace {

// The heading starts as `waiting` and changes once, to one of three texts: `no interface`, `error
// ...` or `interface ...`. A driver can therefore tell a page that has not answered yet from one
// that failed. With the version set below, the text is `interface 1.0.4`.
constexpr const char* page = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>automation probe</title></head>
<body><h1 id="state">waiting</h1><script>
const api = window.__VANTREL__;
if (!api) {
  document.getElementById('state').textContent = 'no interface';
} else {
  api.app.getVersion().then((v) => { document.getElementById('state').textContent = 'interface ' + v; },
                            (e) => { document.getElementById('state').textContent = 'error ' + e; });
}
</script></body></html>)";

// Admits exactly one command, compared by its whole name; an empty optional refuses any other.
class VersionOnly : public vantrel::shell::CommandAccess {
public:
    std::optional<vantrel::shell::Admission> admit(std::string_view command,
                                                   const vantrel::shell::CommandCaller&) const override {
        if (command == "app|version") return vantrel::shell::Admission{};
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace vantrel::shell;
    // The file is keyed with a leading slash, while the window names its page without one.
    const std::map<std::string, std::string> files{{"/index.html", page}};
    testing_support::TestAssets assets(files);
    auto builder = Builder::create();
    // Exit code 2 stands for a failure to create, build or run the application.
    if (!builder) return 2;
    builder->automation(automation_requested(argc, argv)).command_access(std::make_shared<VersionOnly>());
    AppConfig config;
    config.product_name = "Probe";
    config.version = "1.0.4";
    config.assets = asset_table_lookup(assets.table());
    WindowConfig main;
    main.label = "main";
    main.page = "index.html";
    main.title = "Automation probe";
    // The window stays hidden: a driver reads the document, not the screen.
    main.visible = false;
    config.windows.push_back(main);
    auto app = std::move(*builder).build(std::move(config));
    if (!app) {
        std::fprintf(stderr, "%s\n", app.error().chain().c_str());
        return 2;
    }
    auto code = app->run([](const AppHandle&, RunEvent&) {});
    return code ? *code : 2;
}
