#pragma once
// The step the tests advance the engine by: one frame at 60 frames a second. A test file names it with
// `using fixture::kFrame;`, so that the files of one unity batch share it rather than each defining its own.
namespace fixture {

inline constexpr float kFrame = 1.0f / 60.0f;

}  // namespace fixture
