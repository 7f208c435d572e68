// The nodes the level, its buildings and sites and the tutor reach by name in the interface scene
// and in the template collections, each as the path of names from the scene's root or from the
// template. Header-only and free of the game's classes: the code takes the names it builds its
// panels from here, and contentcheck holds the built scenes to the same table, since the game
// skips a missing part without a word and the player just never sees it.
#pragma once

#include <string_view>

namespace game::interface_parts {

// The places of the building panel's site area that show a site's weather steps, left to right.
inline constexpr const char* kSitePlaces[] = {"tmp1", "tmp2", "tmp3"};
// The site area, where the places, the need icons and the cost rows live.
inline constexpr const char* kSiteArea = "podl_weather";
// The spot the places line up from.
inline constexpr const char* kSiteAreaStart = "temp";

// Paths in the interface scene, from its root.
inline constexpr std::string_view kInterfacePaths[] = {
    // The shop, the menu and the counters.
    "buy_cloud", "buy_rain", "buy_sun", "buy_partly_cloudy", "buy_wind", "menu_button", "help_button", "energy_arrow",
    "wood_count", "mine_count", "korzina", "korzina/bg", "korzina/moneyText", "korzina/image", "clock", "timings",
    "salut/salut1", "salut/salut2", "salut/salut3", "salut/salut4",
    // The help board.
    "helpPanel", "helpPanelWeather", "pause_text",
    // The tasks.
    "task1", "task1Remain", "coml1", "line1", "_line1", "circle1", "task2", "task2Remain", "coml2", "line2", "_line2",
    "circle2", "task3", "task3Remain", "coml3", "line3", "_line3", "circle3", "task4", "task4Remain", "coml4", "line4",
    "_line4", "circle4",
    // The building panel and its button.
    "upgrade/icon", "upgrade/object_name", "upgrade/level_count_text", "upgrade/harv_price/money",
    "upgrade/harv_price/energy", "upgrade/income_text", "upgrade/income_count_text", "upgrade/harv_text",
    "upgrade/harv_image", "upgrade/type_harv_text", "upgrade/upgr_money", "upgrade/upgr_energy", "upgrade/progress",
    "upgrade/progress_full", "upgrade/upgrading_text", "upgr_button/bg", "upgr_button/bg_dark", "upgr_button/text",
    "upgr_button/text_center",
    // The panel's site area: the start spot, the three places, the need icons with their ticks and
    // the cost rows with their icon and amount.
    "upgrade/podl_weather/temp", "upgrade/podl_weather/tmp1", "upgrade/podl_weather/tmp2",
    "upgrade/podl_weather/tmp3", "upgrade/podl_weather/rain/yes", "upgrade/podl_weather/sun/yes",
    "upgrade/podl_weather/wind/yes", "upgrade/podl_weather/lightning/yes", "upgrade/podl_weather/emptyCloud/yes",
    "upgrade/podl_weather/partlyCloudy/yes", "upgrade/podl_weather/slepRain/yes", "upgrade/podl_weather/stone/icon",
    "upgrade/podl_weather/stone/text", "upgrade/podl_weather/wood/icon", "upgrade/podl_weather/wood/text",
    "upgrade/podl_weather/money/icon", "upgrade/podl_weather/money/text", "upgrade/podl_weather/energy/icon",
    "upgrade/podl_weather/energy/text",
    // The tutor: his text, the pictures he shows and the city's bar he points at.
    "mr_tutorial/text", "mr_tutorial/rain_cloud_bubble", "mr_tutorial/sun_cloud_bubble",
    "mr_tutorial/lightning_cloud_bubble", "mr_tutorial/slep_cloud_bubble", "mr_tutorial/hummer",
    "mr_tutorial/city_timing/timing_empty", "mr_tutorial/city_timing/timing_full"};

// Paths in the template collections, from the template's name: the parts every building and
// the tutor's arrows are made of.
inline constexpr std::string_view kTemplatePaths[] = {
    "farm_buttons/CollectButton", "farm_buttons/SellButton", "farm_buttons/OverworkButton",
    "farm_timing/timing_empty", "farm_timing/timing_full", "building/front", "building/behind", "lock/lock",
    "lock/lockA", "MoneyBurst/MoneyBurst", "t_arrow_top", "t_arrow_bot", "t_circle"};

}  // namespace game::interface_parts
