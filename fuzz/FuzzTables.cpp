// The design tables: the comma-separated parser, and the day and item unlock tables read from the same bytes and
// asked what the game asks of them.
#include "engine/resources/Resources.h"
#include "fuzz/FuzzSupport.h"
#include "game/tables/DayGLD.h"
#include "game/tables/GameGLDBase.h"
#include "game/tables/ItemUnlockGLD.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const GLDTable rows = GameGLDBase::Parse(text);

    const auto& root = fuzz::Scratch();
    std::filesystem::create_directories(root / "GLD");
    (void)fuzz::WriteInput(data, size, "GLD/Day.csv");
    (void)fuzz::WriteInput(data, size, "GLD/ItemsUnlock.csv");
    engine::Resources::SetRoot(root);  // also forgets the previous input's tables

    DayGLD days;
    days.Init();
    for (int day = -1; day <= 8; ++day) {
        const int levels = days.GetDayLevel(day);
        for (int level = -1; level <= (levels < 6 ? levels : 6); ++level) {
            (void)days.GetDayCustomerNum(day, level);
            (void)days.GetDayCashReward(day, level);
        }
    }
    (void)days.GetEndIndex(0, 0);
    (void)days.GetMaxIndexBetweenStartAndEnd(0, static_cast<int>(rows.size()), 1, 3);

    ItemUnlockGLD items;
    items.Init();
    for (int day = -1; day <= 8; ++day) {
        (void)items.GetUnlockDanceWithDay(day);
        (void)items.GetUnlockSuitWithDay(day);
        (void)items.GetUnlockShoesWithDay(day);
        (void)items.GetCurUnLockDanceList(day);
        (void)items.GetIconStringFromDay(day);
    }
    (void)items.GetDanceListInRank();
    (void)items.GetSuitListInRank();
    (void)items.GetShoesListInRank();
    // Every field of the first rows as an item name, a move number and a dictionary text.
    for (std::size_t r = 0; r < rows.size() && r < 16; ++r)
        for (std::size_t f = 0; f < rows[r].size() && f < 8; ++f) {
            const std::string& field = rows[r][f];
            (void)items.GetDanceUnlockDay(field);
            (void)items.GetSuitUnlockDay(field);
            (void)items.GetShoesUnlockDay(field);
            (void)ItemUnlockGLD::MoveNumberOf(field);
            (void)items.ParseStringToDic(field);
            (void)items.GetStartIndexByName(field);
        }
    return 0;
}
