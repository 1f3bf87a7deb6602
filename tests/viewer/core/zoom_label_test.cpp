/*
 * Checks zoom_label's text: whole percents from 10 % upward and one decimal below. So 0.0999 shows
 * as 10.0% rather than 10%, and 0.125 shows as 12%.
 */
#include <gtest/gtest.h>

#include "viewer/browsing/page_player.h"

TEST(ZoomLabel, WholePercentFromTenPercentOneDecimalBelow) {
    const std::pair<double, const char*> cases[] = {
        {1.0, "100%"},  {0.25, "25%"},    {0.167, "17%"},  {0.1, "10%"},   {0.0999, "10.0%"},
        {0.05, "5.0%"}, {0.0123, "1.2%"}, {32.0, "3200%"}, {0.125, "12%"}, {0.01, "1.0%"},
    };
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ(orvane::viewer::zoom_label(zoom), QString::fromLatin1(text)) << zoom;
}
