#include "EditorTestHelpers.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// The meter counter passes 2^31 after about 414 days of audio and 2^32 after twice that. Setting it
// just short of either stands in for those days. Every reader of the counter counts modulo 2^32 and
// reads only the newest min(count - its last count, 1024) frames: no frame twice, and never four
// billion after a long gap.
//
// What the assertions catch of the one-ring limit: a frame older than the ring sits in the slot of a
// newer one, whose peak the reader takes anyway, so reading more than one ring shows in no level or
// pixel. Only the time bound on the 2^32 - 1 gap shows it, and only for a reader without the limit;
// a limit a frame too high (1025) shows nowhere.
namespace
{
using Probe = SoftClipEditorProbe;

struct Start
{
    const char* name;
    std::uint32_t count;      // the counter before the session plays
    int framesBeforeOpening;  // at least one ring's worth
};

const Start starts[] {
    { "ZeroThenExactlyOneRing", 0, 1024 },
    { "ZeroThenOneFrameMore", 0, 1025 },
    { "JustShortOf2To31", 0x7fffffffu - 700u, 2000 }, // the editor's first look reaches from 0 across 2^31
    { "JustShortOf2To32", 0xffffffffu - 700u, 2000 }, // ... and across 2^32
    { "TicksAcross2To31", 0x7ffffffeu - 1024u, 1024 }, // the editor's second look crosses 2^31
    { "TicksAcross2To32", 0xfffffffeu - 1024u, 1024 },
};

// A session at 60 Hz, so that every sample completes a meter frame, which has played from the
// start's count when its editor opens: the oldest frames at 2.0, then 0.9 as the 1024th newest and
// 0.5 for the 1023 newest.
struct Session
{
    SoftClipAudioProcessor processor;
    std::unique_ptr<SoftClipAudioProcessorEditor> editor;
    std::uint32_t opened = 0; // the count when the editor opened

    void open (const Start& start)
    {
        processor.prepareToPlay (60.0, 4096);
        setMeterCount (processor, start.count);

        std::vector<float> frames (static_cast<size_t> (start.framesBeforeOpening), 0.5f);
        const auto oldestInRing = frames.end() - 1024;
        std::fill (frames.begin(), oldestInRing, 2.0f);
        *oldestInRing = 0.9f;
        play (frames);

        opened = start.count + static_cast<std::uint32_t> (start.framesBeforeOpening);
        ASSERT_EQ (meterCount (processor), opened);
        EXPECT_EQ (frameAtAge (1).inPeak, 0.5f);
        EXPECT_EQ (frameAtAge (1024).inPeak, 0.9f);

        editor = std::make_unique<SoftClipAudioProcessorEditor> (processor);
    }

    void play (const std::vector<float>& inPeaks)
    {
        juce::AudioBuffer<float> buffer (1, static_cast<int> (inPeaks.size()));

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, inPeaks[static_cast<size_t> (i)]);

        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    MeterFrame frameAtAge (std::uint32_t age) const
    {
        return processor.meterRing[(meterCount (processor) - age) % SoftClipAudioProcessor::meterRingSize].load();
    }
};

// A reader that a timer drives, with what it shows for the loudest frame of each look below.
struct Timer
{
    const char* name;
    float (*look) (SoftClipAudioProcessorEditor&); // one tick from a zero hold
    std::uint32_t (*readUpTo) (SoftClipAudioProcessorEditor&);
    float (*betweenTicks) (const SoftClipAudioProcessorEditor&); // only the LED shows frames between ticks
    float shows09, shows20, shows08, shows085;
};

const Timer timers[] {
    { "LedTimer",
      [] (SoftClipAudioProcessorEditor& e) { Probe::ledLevel (e) = 0.0f; Probe::tick (e); return Probe::ledLevel (e); },
      [] (SoftClipAudioProcessorEditor& e) { return Probe::lastMeterCount (e); },
      [] (const SoftClipAudioProcessorEditor& e) { return Probe::computeLedLevel (e); },
      0.7125f, 1.0f, 0.1125f, 0.4125f },
    { "CurveViewTimer",
      [] (SoftClipAudioProcessorEditor& e)
      {
          auto& screen = Probe::screen (e);
          Probe::heldPeak (screen) = 0.0f;
          Probe::tick (screen);
          return Probe::heldPeak (screen);
      },
      [] (SoftClipAudioProcessorEditor& e) { return Probe::lastMeterCount (Probe::screen (e)); },
      nullptr,
      0.9f, 2.0f, 0.8f, 0.85f },
};

void PrintTo (const Start& start, std::ostream* os) { *os << start.name; }
void PrintTo (const Timer& timer, std::ostream* os) { *os << timer.name; }

class MeterCounterTimers : public ::testing::TestWithParam<std::tuple<Timer, Start>> {};
class MeterCounterHistory : public ::testing::TestWithParam<Start> {};
} // namespace

TEST_P (MeterCounterTimers, ReadEachNewFrameOnceAndAtMostOneRing)
{
    const auto& [timer, start] = GetParam();
    Session session;
    ASSERT_NO_FATAL_FAILURE (session.open (start));
    auto& editor = *session.editor;

    // A new editor's first tick reads the newest 1024 frames, the oldest of them included, and none of
    // the overwritten 2.0 frames before them.
    EXPECT_NEAR (timer.look (editor), timer.shows09, 1e-6f);
    EXPECT_EQ (timer.readUpTo (editor), session.opened);

    session.play ({ 2.0f, 0.5f, 0.9f });
    EXPECT_NEAR (timer.look (editor), timer.shows20, 1e-6f);
    EXPECT_EQ (timer.readUpTo (editor), session.opened + 3u);

    // Only the one new frame, not the 0.9 read before it.
    session.play ({ 0.8f });
    if (timer.betweenTicks != nullptr)
    {
        Probe::ledLevel (editor) = 0.0f;
        EXPECT_NEAR (timer.betweenTicks (editor), timer.shows08, 1e-6f);
    }
    EXPECT_NEAR (timer.look (editor), timer.shows08, 1e-6f);
    EXPECT_EQ (timer.readUpTo (editor), session.opened + 4u);

    // 2^32 - 1 frames since the last tick: one ring's worth is read, not four billion frames. The
    // time bound is the only check here that sees how many are read.
    for (auto& entry : session.processor.meterRing)
        entry.store ({ 0.85f, 0.0f });

    const auto far = session.opened + 3u;
    setMeterCount (session.processor, far);
    const auto tickStart = std::chrono::steady_clock::now();
    EXPECT_NEAR (timer.look (editor), timer.shows085, 1e-6f);
    const auto tickMs = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - tickStart);
    EXPECT_LT (tickMs.count(), 250) << "ms for one tick; all those frames would take seconds";
    EXPECT_EQ (timer.readUpTo (editor), far);
}

namespace
{
// The history view's columns, newest on the right, one per frame counted. Rows of the 74 x 34 image:
// an input of +6 dB or more marks the clip from row 0, any clipped frame here marks row 13 just above
// its output's row 14, and an output of -6 dB or louder fills row 16.
void expectHistory (const juce::Image& rendered, const std::vector<float>& newestFirst, std::uint32_t count)
{
    constexpr int w = 74;
    const auto drawn = static_cast<int> (std::min<std::uint32_t> (count, w));
    std::vector<Expected> expected;

    for (int age = 1; age <= w; ++age)
    {
        const int x = w - age;
        const float in = age > drawn ? 0.0f : (age <= (int) newestFirst.size() ? newestFirst[(size_t) age - 1] : 0.5f);
        expected.push_back ({ x, 0, in >= 2.0f ? col::curve : col::screenBg });
        expected.push_back ({ x, 13, in > 0.78125f ? col::curve : col::screenBg });
        expected.push_back ({ x, 16, in > 0.0f ? col::curveDim : col::screenBg });
    }

    expectPixels (rendered, expected);
}
} // namespace

TEST_P (MeterCounterHistory, DrawsTheNewestFramesStraightFromTheRing)
{
    Session session;
    ASSERT_NO_FATAL_FAILURE (session.open (GetParam()));
    auto& screen = Probe::screen (*session.editor);
    Probe::mode (screen) = 1;

    expectHistory (render (screen), {}, meterCount (session.processor));

    // Near 2^32 the count wraps to 2 here, and the view shows just those two frames.
    session.play ({ 2.0f, 0.5f, 0.9f, 0.8f });
    expectHistory (render (screen), { 0.8f, 0.9f, 0.5f, 2.0f }, meterCount (session.processor));
}

INSTANTIATE_TEST_SUITE_P (Counter, MeterCounterTimers, ::testing::Combine (::testing::ValuesIn (timers), ::testing::ValuesIn (starts)),
                          [] (const auto& test)
                          { return std::string (std::get<0> (test.param).name) + "_" + std::get<1> (test.param).name; });

INSTANTIATE_TEST_SUITE_P (Counter, MeterCounterHistory, ::testing::ValuesIn (starts),
                          [] (const auto& test) { return std::string (test.param.name); });
