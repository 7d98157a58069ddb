#pragma once

#include "PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <memory>

// Fixed geometry of the 666 x 467 editor, in its logical pixels.
namespace layout
{
const juce::Rectangle<int> screen { 279, 130, 298, 137 };
const juce::Rectangle<int> inputKnob { 95, 297, 80, 80 };
const juce::Rectangle<int> thresholdKnob { 282, 297, 80, 80 };
const juce::Rectangle<int> postKnob { 467, 298, 80, 80 };
const juce::Rectangle<int> trimToggle { 515, 136, 50, 14 };
const juce::Rectangle<int> mirtoRepaint { 35, 38, 196, 236 }; // everything that differs between sprite frames
} // namespace layout

namespace col
{
const juce::Colour screenBg { 0xff080503 };
const juce::Colour grid { 0xff3d332a };
const juce::Colour guide { 0xff9a9084 };
const juce::Colour curve { 0xffff2a10 };
const juce::Colour curveDim { 0xff8a1708 };
const juce::Colour white { 0xfff8f2e4 };
const juce::Colour textDim { 0xff6e5346 };
const juce::Colour capHi { 0xff2c2c2a };
const juce::Colour capLo { 0xff0d0d0c };
const juce::Colour capEdge { 0xff000000 };
const juce::Colour tick { 0xffff2412 };
} // namespace col

// Draws upper-cased text in the editor's 5 x 7 bitmap font, one fillRect per lit dot of `scale` pixels.
// Only the horizontal justification flags count; the text is always centred vertically in `area`.
void drawPixelText (juce::Graphics& g,
                    const juce::String& text,
                    juce::Rectangle<int> area,
                    juce::Colour colour,
                    juce::Justification justification,
                    int scale = 2);

//==============================================================================
class BraskoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    BraskoLookAndFeel();
    ~BraskoLookAndFeel() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BraskoLookAndFeel)
};

//==============================================================================
// The low-resolution screen: the transfer curve ("KNEE") or the level history ("WAVE"),
// drawn into a quarter-size image and stretched up without smoothing.
class GraphDisplay : public juce::Component, private juce::Timer
{
public:
    explicit GraphDisplay (SoftClipAudioProcessor&);
    ~GraphDisplay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;
    void drawKneeView (juce::Graphics&, int w, int h) const;
    void drawWaveView (juce::Graphics&, int w, int h) const;

    SoftClipAudioProcessor& audioProcessor;
    int mode = 0;

public:
    // Written by the editor's knob read-outs; shown in place of the view's label until the count runs out.
    juce::String overlayText;
    int overlayTicks = 0;

private:
    std::uint32_t lastMeterCount = 0; // the meter counter modulo 2^32
    float heldPeak = 0.0f;

    friend struct SoftClipEditorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphDisplay)
};

//==============================================================================
class SoftClipAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit SoftClipAudioProcessorEditor (SoftClipAudioProcessor&);
    ~SoftClipAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    float computeLedLevel() const;
    int computeSpriteFrame() const;

    static constexpr int numSpriteFrames = 6;

    SoftClipAudioProcessor& audioProcessor;
    BraskoLookAndFeel lookAndFeel;
    juce::Image shellImage;

    juce::Slider inputKnob;
    juce::Slider thresholdKnob;
    juce::Slider postKnob;
    juce::ToggleButton trimToggle { "TRIM" };
    GraphDisplay screen;

    // Declared after the controls they bind, so they let go of them first.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inputAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> postAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> thresholdAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> trimAttachment;

    float ledLevel = 0.0f;
    std::uint32_t lastMeterCount = 0; // the meter counter modulo 2^32
    std::array<juce::Image, numSpriteFrames> spriteFrames;
    int spriteFrame = 0;

    friend struct SoftClipEditorProbe;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoftClipAudioProcessorEditor)
};
