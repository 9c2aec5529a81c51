// Raster helpers writing into an 8-bit image through its row table. The fast fills
// blank found symbols out of the working images and stamp dots; the blended family
// draws overlays. The fast fills never write the last row, and the rectangle and disc
// fills never the last column.
#pragma once

#include <array>
#include <cstdint>

#include "core/VXImage.h"
#include "core/VXTypes.h"

// Two sets of nine 10 x 10 disc cells: set 0 dark discs on white, set 1 bright on black.
constexpr int kVXDiscMaskCell = 10;
constexpr int kVXDiscMaxDiameter = 8;
constexpr int kVXDiscMaskSetSize = (kVXDiscMaxDiameter + 1) * kVXDiscMaskCell * kVXDiscMaskCell;
extern const std::array<uint8_t, 2 * kVXDiscMaskSetSize> DISC_MASK_TABLE;

void VXFillRectFast(VXImage* image, uint8_t value, int x, int y, int w, int h);
// Copies the disc mask of diameter d (0..8; anything else is ignored) centred at (cx, cy).
void VXFillCircleFast(VXImage* image, uint8_t colour, int cx, int cy, int d, int inverted);
void VXFillTriangleFast(VXImage* image, uint8_t value, VXPoint a, VXPoint b, VXPoint c);
void VXFillQuadFast(VXImage* image, uint8_t value, VXQuad quad);

void VXDrawPoint(float x, float y, VXImage* image, int colour, float alpha, int size);
void VXDrawPoint(VXPoint p, VXImage* image, int colour, float alpha, int size);
void VXDrawLine(float x1, float y1, float x2, float y2, VXImage* image, int colour, float alpha, int size);
void VXDrawLine(VXPoint a, VXPoint b, VXImage* image, int colour, float alpha, int size);
void VXDrawPolygon(VXPoint* points, int n, VXImage* image, int colour, float alpha, int size);
void VXDrawQuad(VXPoint a, VXPoint b, VXPoint c, VXPoint d, VXImage* image, int colour, float alpha, int size);
void VXDrawQuad(VXQuad quad, VXImage* image, int colour, float alpha, int size);
void VXFillTriangle(VXImage* image, uint8_t colour, float alpha, VXPoint a, VXPoint b, VXPoint c);
void VXFillPolygon(VXPoint* points, int n, VXImage* image, uint8_t fillColour, float fillAlpha, uint8_t lineColour,
                   float lineAlpha, int lineSize);
void VXFillQuad(VXImage* image, uint8_t fillColour, float fillAlpha, uint8_t lineColour, float lineAlpha, int lineSize,
                VXQuad quad);
// Sets the rectangle, clipped to the whole image.
void VXFillRect(VXImage* image, uint8_t value, int x, int y, int w, int h);

// Debug-overlay hooks: they draw nothing.
void CIMG_drawLine(int, int, int, int, float, float, float, float, int);
void CIMG_drawQuad(int, int, int, int, int, int, int, int, float, float, float, float, int);
void CIMG_drawRect(int, int, int, int, float, float, float, float, int);
void CIMG_drawNumber(int, int, int);
void CIMG_drawNumbers(int, int, int, int, int);
