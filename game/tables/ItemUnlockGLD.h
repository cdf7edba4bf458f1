#pragma once
// The item unlock table "GLD/ItemsUnlock": the unlock day of every move, outfit and pair of shoes, and the item
// each day's unlock slider shows.
//
// Three sections, headed by rows whose field 0 is "Poses", "Suit" and "Shoes"; each runs down to the row before
// the first empty field 0. An item row holds the name in field 0, the unlock day in field 1 and, for a slider item,
// the day it stands for in field 2. An item of unlock day d is available from day d + 1 on.
#include "game/tables/GLDOrderedDic.h"
#include "game/tables/GameGLDBase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ItemUnlockGLD : public GameGLDBase {
public:
    ItemUnlockGLD();

    // The one table, created on first use.
    static ItemUnlockGLD& GetInstance();

    const std::string Path = "GLD/ItemsUnlock";

    void Init();

    // Unlock day of move `DanceNum` (its decimal text), of an outfit, of shoes; 0, after an error line, for an item
    // the table lacks, so that it counts as available from the first day.
    [[nodiscard]] int GetDanceUnlockDay(const std::string& DanceNum) const;
    [[nodiscard]] int GetSuitUnlockDay(const std::string& SuitName) const;
    [[nodiscard]] int GetShoesUnlockDay(const std::string& ShoesName) const;

    // The names of the items whose unlock day is `Day`, in table order; nothing when there are none.
    [[nodiscard]] std::optional<std::vector<std::string>> GetUnlockDanceWithDay(int Day) const;
    [[nodiscard]] std::optional<std::vector<std::string>> GetUnlockSuitWithDay(int Day) const;
    [[nodiscard]] std::optional<std::vector<std::string>> GetUnlockShoesWithDay(int Day) const;

    // The move numbers available on day `Day` (unlock day below it), in table order.
    [[nodiscard]] std::vector<int> GetCurUnLockDanceList(int Day) const;

    // The item the unlock slider shows on day `Day`; nothing, after the lookup's error line, when no row names one.
    [[nodiscard]] std::optional<std::string> GetIconStringFromDay(int Day) const;

    // Every item of a section by unlock day, equal days in table order; locked ones included.
    [[nodiscard]] std::vector<int> GetDanceListInRank() const;
    [[nodiscard]] std::vector<std::string> GetSuitListInRank() const;
    [[nodiscard]] std::vector<std::string> GetShoesListInRank() const;

    // The move number of a move item: "Pose 12" is 12.
    [[nodiscard]] static std::optional<int> MoveNumberOf(const std::string& pItemName);

private:
    void InitDic();
    GLDOrderedDic ReadSection(const std::string& pHeading);

    static std::unique_ptr<ItemUnlockGLD> Instance;

    GLDOrderedDic PoseDic;
    GLDOrderedDic SuitDic;
    GLDOrderedDic ShoeDic;
};
