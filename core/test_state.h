#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// Stage numbers of a run. There is no stage 2.
enum Stage : std::int32_t {
    StageSignIn = 0,
    StageSubjectEntry = 1,
    StageTest = 3,
    StageFinished = 4,
};

constexpr int kItemCount = 75;
constexpr int kScaleButtonCount = 5;
// ItemNo once the last pair has been continued.
constexpr int kItemPastLast = kItemCount + 1;

struct ResponseRecord {
    double ResponseTime = 0.0; // seconds from showing the pair to Continue
    std::int32_t Answer = 0;   // 1..5; 0 = none yet
};

// Local time of day, as read when a pair is put on screen.
struct ClockReading {
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;
};

// Responses indexed 1..75 as the questionnaire numbers its items; slot 0 is never written.
class Responses {
public:
    ResponseRecord& operator[](int item) { return records_.at(static_cast<std::size_t>(item)); }
    const ResponseRecord& operator[](int item) const {
        return records_.at(static_cast<std::size_t>(item));
    }
    void clear() { records_.fill(ResponseRecord{}); }

private:
    std::array<ResponseRecord, kItemCount + 1> records_{};
};

// The state of the one test run.
struct TestState {
    std::int32_t Stage = StageSignIn;
    bool SubjectEntry = false;
    std::int32_t ItemNo = 0;
    velmora::Responses Responses;
    ClockReading ItemShownAt;
    // Monotonic reading taken together with ItemShownAt: response times come from this one, so
    // midnight and clock adjustments cannot distort them.
    std::int64_t ItemShownAtNs = 0;
    // True once the scale buttons exist on the test screen.
    bool ScaleButtonsCreated = false;
};

} // namespace velmora
