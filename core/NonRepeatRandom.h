#pragma once
// Draws 0..count-1 in random order, never the same id twice in a row, also where one pass meets the next.
#include <vector>

namespace core {

class NonRepeatRandom {
public:
    explicit NonRepeatRandom(int count);

    // -1 for a count of zero or less.
    [[nodiscard]] int RandomId();
    // Starts a full pass again (the order of the ids is kept).
    void Reset();
    [[nodiscard]] int Count() const { return _count; }

private:
    std::vector<int> _ids;
    int _count;
    int _firstIndex = 0;
    int _lastIndex;
    bool _backward = false;
};

}  // namespace core
