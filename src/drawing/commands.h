// Drawing command strings: short escape-coded texts that the host's display
// interprets (background, pen, shapes, images, positions, alignment boxes,
// links). Building them draws nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tvstd::drawing {

constexpr char kEsc = '\x1B';
constexpr char kRs = '\x1E';  // encloses the text of an alignment box

// Colour values are 0x00BBGGRR; -1 and -2 are the two special colours.
std::string ColourCode(int32_t value);
int32_t Rgb(int32_t red, int32_t green, int32_t blue);

// ESC F colour / ESC T colour, or the text given instead of a colour.
std::string Background(std::string_view code);
std::string Pen(std::string_view code);

// ESC, the letter (R rectangle, E ellipse, D line) and four comma-separated
// coordinate slots, empty where no argument was given; a fifth and sixth
// argument are colours. args holds the arguments given, at most six.
std::string Shape(char letter, std::span<const int32_t> args);

std::string ImageByName(std::string_view name);
std::string ImageByNumber(int32_t a, int32_t b);
// Either coordinate may be absent (given as text by the program).
std::string Coord(std::optional<int32_t> x, std::optional<int32_t> y);
std::string Alignment(std::string_view a, std::string_view text, std::optional<int32_t> n,
                      std::optional<int32_t> m);
std::string Retrieve(std::string_view text);
std::string Link(std::string_view text);

}  // namespace tvstd::drawing
