#include "component/mouse.h"

namespace tuiostrel {

void handle_mouse(App& app, const term::MouseEvent& event) {
    const Position cell{event.column, event.row};
    switch (event.kind.tag) {
        case term::MouseEventKindTag::Down:
            app.cursor = cell;
            app.selection_anchor = cell;
            app.selection_end = cell;
            break;
        case term::MouseEventKindTag::Drag:
            app.selection_end = cell;
            break;
        case term::MouseEventKindTag::Up:
            // Only the columns are compared: a drag straight up or down is dropped as well.
            if (app.selection_anchor && app.selection_end && app.selection_anchor->x == app.selection_end->x) {
                app.selection_anchor.reset();
                app.selection_end.reset();
            }
            break;
        default:
            break;
    }
}

}  // namespace tuiostrel
