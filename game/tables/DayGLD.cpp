#include "game/tables/DayGLD.h"

#include "engine/core/Random.h"

#include <optional>

namespace {

constexpr int kFallbackLevelCount = 4;
constexpr int kFallbackCashReward = 100;

// One of the four stock dancers, drawn anew each time.
int RandomCustomerNum() {
    return engine::Random::Range(1, 5);
}

}  // namespace

std::unique_ptr<DayGLD> DayGLD::Instance;

DayGLD::DayGLD() : GameGLDBase("DayGLD") {}

DayGLD& DayGLD::GetInstance() {
    if (!Instance) Instance = std::make_unique<DayGLD>();
    return *Instance;
}

void DayGLD::Init() {
    InitGLD(Path, "");
}

int DayGLD::GetDayLevel(int Day) {
    const int start = GetStartIndexByName(std::to_string(Day));
    if (start < 0) return kFallbackLevelCount;
    return CellAsInt(start, 1).value_or(kFallbackLevelCount);
}

int DayGLD::GetDayCustomerNum(int Day, int Level) {
    const int start = GetStartIndexByName(std::to_string(Day));
    if (start < 0) return RandomCustomerNum();
    // Drawn only when the table fails us, so a good table never moves the random sequence.
    if (const std::optional<int> customer = CellAsInt(start + Level - 1, 2)) return *customer;
    return RandomCustomerNum();
}

int DayGLD::GetDayCashReward(int Day, int Level) {
    const int start = GetStartIndexByName(std::to_string(Day));
    if (start < 0) return kFallbackCashReward;
    return CellAsInt(start + Level - 1, 3).value_or(kFallbackCashReward);
}
