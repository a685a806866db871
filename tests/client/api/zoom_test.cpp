// The fit of the reference layout, and the main window's first size and place.
#include "api/zoom.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantrel::client {
namespace {

struct ZoomCase {
    SizeConfig size;
    double scale;
    std::optional<double> zoom;
};

// The expected zoom is the smaller of width / scale / 1800 and height / scale / 1020, held to at
// most 1 at scale 1. For 3840x2020 at scale 2 that is min(1920 / 1800, 1010 / 1020) = 0.990, so
// the height decides; for 1280x730 at scale 1 the width does, with 1280 / 1800 = 0.711.
TEST(FitZoom, WorkedValues) {
    const ZoomCase cases[] = {
        {{3840, 2020}, 2.0, 0.9901960784313726},
        {{1280, 730}, 1.0, 0.7111111111111111},
        {{2560, 1440}, 1.0, 1.0},  // never enlarged at scale 1
        {{1800, 1020}, 1.0, 1.0},
        {{7680, 4320}, 2.0, 2.1176470588235294},  // no cap at scale 2
        {{2880, 1600}, 1.5, 1.045751633986928},
        {{0, 500}, 1.0, std::nullopt},
        {{500, 0}, 2.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size.width << "x" << c.size.height << " at " << c.scale);
        const auto zoom = fit_zoom(c.size, c.scale);
        // A width or height of 0 has no zoom. Agreement is asserted first so that c.zoom can be
        // dereferenced below.
        ASSERT_EQ(zoom.has_value(), c.zoom.has_value());
        if (zoom) EXPECT_DOUBLE_EQ(*zoom, *c.zoom);
    }
}

// Monitor and window sizes are in pixels, while the limits behind the expected values are in
// points, which are pixels divided by the scale.
struct PlacementCase {
    const char* name;
    std::optional<MonitorSize> monitor;
    double scale;
    std::optional<MonitorSize> size;
    bool centred;
};

// The width is capped at 1920 points, and the height is the monitor's less 70 points, capped at
// 1010. 5120x2880 at scale 2 is 2560x1440 points, giving 1920x1010 points or 3840x2020 pixels. The
// height never falls below one pixel, and the window is centred only if the monitor is at least 70
// points tall.
TEST(InitialPlacement, SizeAndPlaceForTheMonitor) {
    const PlacementCase cases[] = {
        {"2560x1440 points at scale 2", MonitorSize{5120, 2880}, 2.0, MonitorSize{3840, 2020}, true},
        {"1280x800 at scale 1", MonitorSize{1280, 800}, 1.0, MonitorSize{1280, 730}, true},
        {"1920x1080 at scale 1", MonitorSize{1920, 1080}, 1.0, MonitorSize{1920, 1010}, true},
        {"wider than 1920 points", MonitorSize{3440, 1440}, 1.0, MonitorSize{1920, 1010}, true},
        // Without a monitor the window keeps its configured size: never 0 x 0.
        {"unknown monitor", std::nullopt, 1.0, std::nullopt, false},
        {"unknown monitor at scale 2", std::nullopt, 2.0, std::nullopt, false},
        // The width as the Part gives it; the height, 0 by the Part, one pixel.
        {"a monitor shorter than 70 points", MonitorSize{1024, 60}, 1.0, MonitorSize{1024, 1}, false},
        {"800x60 at scale 1", MonitorSize{800, 60}, 1.0, MonitorSize{800, 1}, false},
        {"exactly 70 points tall", MonitorSize{800, 70}, 1.0, MonitorSize{800, 1}, true},
        {"71 points tall", MonitorSize{800, 71}, 1.0, MonitorSize{800, 1}, true},
        {"1600x120 pixels at scale 2", MonitorSize{1600, 120}, 2.0, MonitorSize{1600, 1}, false},
        {"a monitor of no size", MonitorSize{0, 0}, 1.0, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InitialPlacement placement = initial_placement(c.monitor, c.scale);
        ASSERT_EQ(placement.size.has_value(), c.size.has_value());
        // Width and height are compared only where a size is expected; the assertion above has
        // made sure that placement has one too.
        if (c.size) {
            EXPECT_EQ(placement.size->width, c.size->width);
            EXPECT_EQ(placement.size->height, c.size->height);
        }
        EXPECT_EQ(placement.centred, c.centred);
    }
}

// Feeds the size from initial_placement into fit_zoom at the same scale, so a change to the limits
// of either function shows up here. The tolerance of 0.0005 checks three decimals.
TEST(InitialPlacement, FirstZoomOfTheWorkedMonitors) {
    const auto hidpi = initial_placement(MonitorSize{5120, 2880}, 2.0);
    ASSERT_TRUE(hidpi.size);
    EXPECT_NEAR(*fit_zoom({double(hidpi.size->width), double(hidpi.size->height)}, 2.0), 0.990, 0.0005);
    const auto small = initial_placement(MonitorSize{1280, 800}, 1.0);
    ASSERT_TRUE(small.size);
    EXPECT_NEAR(*fit_zoom({double(small.size->width), double(small.size->height)}, 1.0), 0.711, 0.0005);
}

}  // namespace
}  // namespace vantrel::client
