/*
 * Turns three sections of one unlock table into name-to-day dictionaries and answers unlock
 * questions from them. Init loads the rows and then has InitDic fill the dictionaries through
 * ReadSection, so it must run before any query; GetInstance alone loads nothing.
 * GetIconStringFromDay is the one query that goes back to the raw rows. Listings keep table order,
 * except the InRank ones, which sort by day.
 */
#include "game/tables/ItemUnlockGLD.h"

#include "engine/core/Log.h"
#include "game/tables/GLDNumber.h"

#include <algorithm>

namespace {

const std::string kPosePrefix = "Pose ";

// No match gives nullopt rather than an empty list, so callers must test the result before reading
// names.
std::optional<std::vector<std::string>> NamesWithDay(const GLDOrderedDic& dic, int day) {
    std::vector<std::string> names;
    for (const auto& [name, unlockDay] : dic)
        if (unlockDay == day) names.push_back(name);
    if (names.empty()) return std::nullopt;
    return names;
}

// Sorts a copy, leaving the dictionary in table order. The sort is stable, so items sharing a day
// keep their row order.
std::vector<GLDOrderedDic::Entry> InRank(const GLDOrderedDic& dic) {
    std::vector<GLDOrderedDic::Entry> entries = dic.Entries();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const GLDOrderedDic::Entry& a, const GLDOrderedDic::Entry& b) { return a.second < b.second; });
    return entries;
}

std::vector<std::string> NamesInRank(const GLDOrderedDic& dic) {
    std::vector<std::string> names;
    for (auto& entry : InRank(dic)) names.push_back(std::move(entry.first));
    return names;
}

}  // namespace

std::unique_ptr<ItemUnlockGLD> ItemUnlockGLD::Instance;

ItemUnlockGLD::ItemUnlockGLD() : GameGLDBase("ItemUnlockGLD") {}

ItemUnlockGLD& ItemUnlockGLD::GetInstance() {
    if (!Instance) Instance = std::make_unique<ItemUnlockGLD>();
    return *Instance;
}

void ItemUnlockGLD::Init() {
    InitGLD(Path, "");
    InitDic();
}

void ItemUnlockGLD::InitDic() {
    PoseDic = ReadSection("Poses");
    SuitDic = ReadSection("Suit");
    ShoeDic = ReadSection("Shoes");
    // A move item whose name holds no number can be looked up but never listed.
    for (const auto& [name, day] : PoseDic)
        if (!MoveNumberOf(name))
            engine::Log::FileFault(engine::LogLevel::Error, FileName(), "",
                                   fmt::format("move item [{}] has no move number", name));
}

GLDOrderedDic ItemUnlockGLD::ReadSection(const std::string& pHeading) {
    GLDOrderedDic dic;
    const int heading = GetStartIndexByName(pHeading);
    // Without its heading the section stays empty; the lookup has said so.
    if (heading < 0) return dic;
    // The block runs to the row before the first empty field 0, or through the first name
    // containing "+". With the heading at row 5 and names in rows 6 to 8, an empty field in row 9
    // gives last = 8, and the loop reads rows 6 to 8.
    const int last = GetEndIndex(heading, 0);
    for (int r = heading + 1; r <= last; ++r) {
        const std::string& name = cell(r, 0);
        // An unreadable day counts as 0, as an item missing from the table does.
        const int day = CellAsInt(r, 1).value_or(0);
        if (!dic.Add(name, day))
            engine::Log::FileFault(engine::LogLevel::Error, FileName(), fmt::format("row {}", r),
                                   fmt::format("repeats item [{}] of section [{}]; the first is kept", name, pHeading));
    }
    return dic;
}

int ItemUnlockGLD::GetDanceUnlockDay(const std::string& DanceNum) const {
    // Keys match exactly: "3" finds "Pose 3", but "03" does not.
    if (const auto day = PoseDic.TryGetValue(kPosePrefix + DanceNum)) return *day;
    engine::Log::Error("error DacnceNum: {}", DanceNum);
    return 0;
}

int ItemUnlockGLD::GetSuitUnlockDay(const std::string& SuitName) const {
    if (const auto day = SuitDic.TryGetValue(SuitName)) return *day;
    engine::Log::Error("error SuitName: {}", SuitName);
    return 0;
}

int ItemUnlockGLD::GetShoesUnlockDay(const std::string& ShoesName) const {
    if (const auto day = ShoeDic.TryGetValue(ShoesName)) return *day;
    engine::Log::Error("error ShoesName: {}", ShoesName);
    return 0;
}

std::optional<std::vector<std::string>> ItemUnlockGLD::GetUnlockDanceWithDay(int Day) const {
    return NamesWithDay(PoseDic, Day);
}

std::optional<std::vector<std::string>> ItemUnlockGLD::GetUnlockSuitWithDay(int Day) const {
    return NamesWithDay(SuitDic, Day);
}

std::optional<std::vector<std::string>> ItemUnlockGLD::GetUnlockShoesWithDay(int Day) const {
    return NamesWithDay(ShoeDic, Day);
}

// The comparison is strict: an item with day 3 is absent for Day 3, when GetUnlockDanceWithDay
// returns it, and is listed from Day 4 on.
std::vector<int> ItemUnlockGLD::GetCurUnLockDanceList(int Day) const {
    std::vector<int> moves;
    for (const auto& [name, unlockDay] : PoseDic)
        if (unlockDay < Day)
            if (const auto move = MoveNumberOf(name)) moves.push_back(*move);
    return moves;
}

std::optional<std::string> ItemUnlockGLD::GetIconStringFromDay(int Day) const {
    // Field 2 is compared as text over the whole table, so "03" does not match day 3, and each row
    // before the hit that lacks the field logs an error.
    const int found = GetStartIndexByNameAndRow(std::to_string(Day), 2);
    if (found < 0) return std::nullopt;
    return cell(found, 0);
}

std::vector<int> ItemUnlockGLD::GetDanceListInRank() const {
    std::vector<int> moves;
    for (const auto& entry : InRank(PoseDic))
        if (const auto move = MoveNumberOf(entry.first)) moves.push_back(*move);
    return moves;
}

std::vector<std::string> ItemUnlockGLD::GetSuitListInRank() const {
    return NamesInRank(SuitDic);
}

std::vector<std::string> ItemUnlockGLD::GetShoesListInRank() const {
    return NamesInRank(ShoeDic);
}

// "Pose 12" loses "Pose", leaving " 12", which is trimmed and parsed to 12; a name with other text
// left over yields nothing.
std::optional<int> ItemUnlockGLD::MoveNumberOf(const std::string& pItemName) {
    std::string number = pItemName;
    for (size_t at = number.find("Pose"); at != std::string::npos; at = number.find("Pose", at)) number.erase(at, 4);
    return ParseGLDInt(TrimGLDSpace(number));
}
