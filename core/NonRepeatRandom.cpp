#include "core/NonRepeatRandom.h"

#include "engine/core/Random.h"

#include <utility>

namespace core {

NonRepeatRandom::NonRepeatRandom(int count) : _count(count), _lastIndex(count) {
    if (count <= 0) return;
    _ids.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) _ids[static_cast<std::size_t>(i)] = i;
}

int NonRepeatRandom::RandomId() {
    if (_count <= 0) return -1;
    if (_count == 1) return _ids[0];
    const int a = engine::Random::Range(_firstIndex, _lastIndex);
    const int id = _ids[static_cast<std::size_t>(a)];
    if (!_backward) {
        // The drawn id leaves the candidates at their end; a pass that ran out turns round.
        --_lastIndex;
        if (_lastIndex < 1) {
            _backward = true;
            _firstIndex = 1;
            _lastIndex = _count;
        } else {
            std::swap(_ids[static_cast<std::size_t>(a)], _ids[static_cast<std::size_t>(_lastIndex)]);
        }
    } else {
        // Backward, the drawn id leaves at the front.
        if (_firstIndex < _count - 1) {
            std::swap(_ids[static_cast<std::size_t>(a)], _ids[static_cast<std::size_t>(_firstIndex)]);
            ++_firstIndex;
        } else {
            _backward = false;
            _firstIndex = 0;
            _lastIndex = _count - 1;
        }
    }
    return id;
}

void NonRepeatRandom::Reset() {
    _backward = false;
    _firstIndex = 0;
    _lastIndex = _count;
}

}  // namespace core
