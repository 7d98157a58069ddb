#pragma once

#include "PluginEditor.h"

#include <array>

// Where the editor puts things, as the art has to honour it. The shell image is drawn at twice
// the editor's size, so one editor pixel is two image pixels.
namespace artLayout
{
constexpr int editorWidth = 666, editorHeight = 467;
constexpr int shellScale = 2;
constexpr int shellWidth = editorWidth * shellScale, shellHeight = editorHeight * shellScale;

// The windows the editor's children (and the black background) show through, in editor pixels.
// The screen's window leaves out the top half-pixel row of the screen.
const juce::Rectangle<float> screenWindow = layout::screen.toFloat().withTrimmedTop (0.5f);

struct DiscWindow
{
    juce::Point<float> centre;
    float diameter;
};

constexpr float knobWindowDiameter = 63.0f;
const juce::Point<float> ledCentre { 601.0f, 192.5f };
const juce::Point<float> holeCentre { 253.5f, 191.75f };

const std::array<DiscWindow, 5> discWindows { {
    { layout::inputKnob.toFloat().getCentre(), knobWindowDiameter },
    { layout::thresholdKnob.toFloat().getCentre(), knobWindowDiameter },
    { layout::postKnob.toFloat().getCentre(), knobWindowDiameter },
    { ledCentre, 12.0f },
    { holeCentre, 9.0f },
} };

// Width of the soft rim outside each window, in image pixels.
constexpr float rimWidth = 4.0f;

// Distance of an image pixel's centre outside the nearest window, in image pixels (0 inside).
inline float distanceOutsideWindows (int imageX, int imageY)
{
    const juce::Point<float> p (((float) imageX + 0.5f) / (float) shellScale, ((float) imageY + 0.5f) / (float) shellScale);

    const auto dx = juce::jmax (screenWindow.getX() - p.x, 0.0f, p.x - screenWindow.getRight());
    const auto dy = juce::jmax (screenWindow.getY() - p.y, 0.0f, p.y - screenWindow.getBottom());
    auto nearest = std::hypot (dx, dy);

    for (const auto& w : discWindows)
        nearest = juce::jmin (nearest, juce::jmax (0.0f, p.getDistanceFrom (w.centre) - 0.5f * w.diameter));

    return nearest * (float) shellScale;
}

// The sprite sheet: 3 x 2 square cells, each frame scaled to 260 x 260 and drawn at (-9, 29).
constexpr int cellSize = 512, sheetColumns = 3, sheetRows = 2, frameCount = 6;
constexpr int sheetWidth = cellSize * sheetColumns, sheetHeight = cellSize * sheetRows;
constexpr int scaledFrameSize = 260, frameX = -9, frameY = 29;

// Inclusive bounds of the figure inside its cell.
constexpr int figureLeft = 93, figureRight = 476, figureTop = 21, figureBottom = 481;
} // namespace artLayout
