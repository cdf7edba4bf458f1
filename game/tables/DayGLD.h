#pragma once
// The day table "GLD/Day": per day its level count, and per level the customer (dancer model) and the cash reward.
//
// A day is a block of rows, one per level; its first row holds the day number in field 0 and the level count in
// field 1; every level row holds the customer number in field 2 and the cash reward in field 3.
#include "game/tables/GameGLDBase.h"

#include <memory>
#include <string>

class DayGLD : public GameGLDBase {
public:
    DayGLD();

    // The one table, created on first use.
    static DayGLD& GetInstance();

    const std::string Path = "GLD/Day";

    void Init();

    // Days the table lacks go on with 4 levels, a customer drawn from 1 to 4 on every call, and 100 cash.
    [[nodiscard]] int GetDayLevel(int Day);
    [[nodiscard]] int GetDayCustomerNum(int Day, int Level);
    [[nodiscard]] int GetDayCashReward(int Day, int Level);

private:
    static std::unique_ptr<DayGLD> Instance;
};
