// The built-in pictures of the effects mode, each anchored at a fixed console
// position. Rows are code page 866 bytes, each exactly the picture's width.
#ifndef SPIRAL_SCREEN_SCREEN_STORE_H_
#define SPIRAL_SCREEN_SCREEN_STORE_H_

#include <cstdint>
#include <span>
#include <string>

namespace screen {

struct StoredPicture {
  int left;    // column of the first character
  int top;     // row of the first row
  int width;
  int height;
  std::span<const std::string> rows;  // code page 866, height rows of width bytes
};

// The nine pictures, in store order.
const StoredPicture& Banner1();
const StoredPicture& Banner2();
const StoredPicture& Banner3();
const StoredPicture& ChoiceBox();
const StoredPicture& ParameterBox();
const StoredPicture& ToleranceStepBox();
const StoredPicture& SearchScreen();
const StoredPicture& WhatNextBox();
const StoredPicture& HelpBox();

// The character that the picture shows at console column x, row y (inside its
// rectangle).
std::uint8_t StoredChar(const StoredPicture& picture, int x, int y);

}  // namespace screen

#endif  // SPIRAL_SCREEN_SCREEN_STORE_H_
