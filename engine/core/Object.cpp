#include "engine/core/Object.h"

#include <vector>

namespace engine::detail {
namespace {

// Objects are made and destroyed on the main thread only, like everything else in the scene.
struct LifeTable {
    LifeTable() { Publish(); }
    void Publish() { g_lifeSerials = serials.data(); }

    std::vector<std::uint32_t> serials{kNoSerials[0]};
    std::vector<std::uint32_t> free;
    std::size_t inUse = 0;
};

// Never freed: an object in a static destroyed late (an asset cache's) still gives its slot back.
LifeTable& Table() {
    static LifeTable* const table = new LifeTable;
    return *table;
}

}  // namespace

LifeId TakeLife() {
    LifeTable& table = Table();
    ++table.inUse;
    if (!table.free.empty()) {
        const std::uint32_t slot = table.free.back();
        table.free.pop_back();
        return {slot, table.serials[slot]};
    }
    const auto slot = static_cast<std::uint32_t>(table.serials.size());
    table.serials.push_back(1);
    table.Publish();
    return {slot, 1};
}

void EndLife(LifeId life) {
    LifeTable& table = Table();
    --table.inUse;
    // A slot whose serials are used up is not handed out again, so no serial is ever given twice.
    if (++table.serials[life.slot] != kNoSerials[0]) table.free.push_back(life.slot);
}

std::size_t LivesInUse() {
    return Table().inUse;
}

}  // namespace engine::detail
