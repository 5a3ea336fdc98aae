/// @file WrapText.h
/// Word wrapping: splits a message into lines that fit a width measured by
/// the caller (pixels of a font, or anything else). The engine's error box
/// wraps its text with it, and a game may wrap its own texts the same way.
/// It owns nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

/// Width of a piece of text in the caller's units.
using TextMeasure = std::function<int(const std::string&)>;

/// Splits text into lines no wider than maxWidth. Lines break at blanks where
/// they can and inside a word only where a word alone is too wide; every line
/// break in the text starts a new line. The blank a line breaks at is dropped.
/// A line holds at least one character, so even a width too narrow for any
/// character ends with every character placed.
std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const TextMeasure& measure);
