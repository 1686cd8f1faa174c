// The VDP2 register file decoded into ready-to-use values. The record is written raw into save
// states, so its layout is fixed: every offset below is checked at compile time.
#pragma once

#include <cstddef>

#include "console/types.h"

namespace nemrecomp::video {

// Which windows hide a layer, and how they combine (logic 1 = AND, 0 = OR).
struct LayerWindow {
  u8 enable0, enable1, enableSprite;
  u8 area0, area1, areaSprite;
  u8 logic;
};
static_assert(sizeof(LayerWindow) == 7);

// The same for users of the two rectangle windows only.
struct PairWindow {
  u8 enable0, enable1;
  u8 area0, area1;
  u8 logic;
};
static_assert(sizeof(PairWindow) == 5);

// Line-colour and back screens: a table of one colour for the screen or one per line.
struct TableScreen {
  u32 address;
  u8 perLine;
  u8 colorCalc;
  u8 shadow;
};
static_assert(sizeof(TableScreen) == 8);

// One background layer (NBG0-NBG3 or RBG0).
struct LayerRegs {
  u8 transparent;
  u8 bitmap;
  u8 lineColor;
  u8 mosaic;
  u8 colorCalc;
  u8 shadow;
  u8 priority;
  u8 specialPriorityMode;
  u8 specialCodeSelect;
  u32 cellSize;
  u32 planeWidth;
  u32 planeHeight;
  u32 bitmapWidth;
  u32 bitmapHeight;
  u32 scrollX;  // 11.8
  u32 scrollY;
  u32 zoomX;  // 3.8, step per dot
  u32 zoomY;  // step per line
  u16 maps[4];
  u32 planes[4];
  u32 mapOffset;
  u8 colorCount;  // 0 16, 1 256, 2 2048, 3 32,768 direct, 4 16M direct
  u32 colorOffset;
  u32 supplementCharacter;
  u32 supplementPalette;
  u32 bitmapPalette;
  u8 specialPriority;
  u8 bitmapSpecialPriority;
  u8 characterMode;
  u8 twoWordNames;
  u8 nameBanks[4];
  u8 characterBanks[4];
  u8 lateNames[4];
  u32 bankDelay[4];
  u8 cellScroll;
  u8 lineScrollX;
  u8 lineScrollY;
  u8 lineZoomX;
  u8 lineScrollStep;
  u32 lineScrollTable;
  LayerWindow window;
  u16 planeSize;
  u16 bitmapSize;
};
static_assert(sizeof(LayerRegs) == 152);
static_assert(offsetof(LayerRegs, cellSize) == 12);
static_assert(offsetof(LayerRegs, scrollX) == 32);
static_assert(offsetof(LayerRegs, maps) == 48);
static_assert(offsetof(LayerRegs, planes) == 56);
static_assert(offsetof(LayerRegs, mapOffset) == 72);
static_assert(offsetof(LayerRegs, colorCount) == 76);
static_assert(offsetof(LayerRegs, colorOffset) == 80);
static_assert(offsetof(LayerRegs, specialPriority) == 96);
static_assert(offsetof(LayerRegs, nameBanks) == 100);
static_assert(offsetof(LayerRegs, bankDelay) == 112);
static_assert(offsetof(LayerRegs, cellScroll) == 128);
static_assert(offsetof(LayerRegs, lineScrollTable) == 136);
static_assert(offsetof(LayerRegs, window) == 140);
static_assert(offsetof(LayerRegs, planeSize) == 148);
static_assert(offsetof(LayerRegs, bitmapSize) == 150);

// One rotation parameter set (A or B).
struct RotationParams {
  u8 readX, readY, readK;  // reload requests, set by the read control register
  u8 coefficients;
  u8 oneWordCoefficients;
  u8 coefficientMode;  // 0 both scales, 1 X scale, 2 Y scale, 3 viewpoint X
  u8 coefficientLineColor;
  u32 coefficientOffset;
  u8 overMode;  // 0 repeat, 1 over pattern name, 2 transparent, 3 transparent outside 512 x 512
  u16 overName;
  u32 planeWidth;
  u32 planeHeight;
  u16 maps[16];
  u32 mapOffset;
  u16 planeSize;
};
static_assert(sizeof(RotationParams) == 64);
static_assert(offsetof(RotationParams, coefficientOffset) == 8);
static_assert(offsetof(RotationParams, overName) == 14);
static_assert(offsetof(RotationParams, planeWidth) == 16);
static_assert(offsetof(RotationParams, maps) == 24);
static_assert(offsetof(RotationParams, mapOffset) == 56);
static_assert(offsetof(RotationParams, planeSize) == 60);

struct Vdp2Regs {
  u8 display;
  u8 borderColorMode;
  u8 interlace;  // 0 none, 2 single density, 3 double density
  u8 verticalRes;
  u8 horizontalRes;
  u8 field;
  u8 colorRamMode;
  u8 colorRamCoefficients;
  u8 coefficientsUsed;
  u8 bankASplit;
  u8 bankBSplit;
  u8 rotationBank[4];
  u8 displayLatched;
  u8 borderLatched;
  u8 nbgOn[4];
  u8 rbg0On;
  u8 rbg1On;
  LayerRegs rbg0;
  LayerRegs nbg[4];
  RotationParams rotation[2];
  u32 parameterTable;
  u8 parameterMode;
  PairWindow parameterWindow;
  u8 pad922[2];
  s16 window0[4];  // start X, start Y, end X, end Y
  u8 window0Lines;
  u32 window0Table;
  s16 window1[4];
  u8 window1Lines;
  u32 window1Table;
  u8 spriteType;
  u8 spriteWindowOn;
  u8 spriteColorMode;
  u8 spriteColorCalc;
  u32 spriteColorOffset;
  u8 spritePriority[8];
  u8 spriteSwEnable;
  u8 spriteSwArea;
  PairWindow spriteWindow;
  TableScreen lineColor;
  TableScreen back;
  u8 offsetOn[7];  // sprite, RBG0, NBG0-NBG3, back screen
  u8 offsetSelect[7];
  u16 offsetA[3];
  u8 offsetANonZero;
  u16 offsetB[3];
  u8 offsetBNonZero;
  u8 pad1025;
  u8 specialCodeA[8];
  u8 specialCodeB[8];
  u32 mosaicWidth;
  u32 mosaicHeight;
  u32 cellScrollTable;
  u8 shown[6];  // sprite, RBG0, NBG0-NBG3
  u32 rotationMaps[2][2][16];  // by parameter set, then RBG0 / RBG1
  u8 coefficientBank[4];

  // Rebuilds every field from the 256 register words except the field, the latched display bits
  // and the rotation read requests, which their writers keep.
  void Decode(const u16* registers);
  // The same as Decode after a write to register word index, decoding only what it feeds.
  void DecodeWrite(const u16* registers, u32 index);
  // Bank read permissions of every layer and the late-name and delay quirks of the access slots.
  void AccessCycle(const u16* registers);

 private:
  void DecodeScroll(const u16* registers);
  void DecodeWindowPositions(const u16* registers);
  void DecodeSpritePriorities(const u16* registers);
  void DecodeColorOffsets(const u16* registers);
  static bool LayerSettingsRegister(u32 index);
  void DecodeLayerSettings(const u16* registers);
  void DecodeLayersOn(const u16* registers);
};
static_assert(sizeof(Vdp2Regs) == 1324);
static_assert(offsetof(Vdp2Regs, rotationBank) == 11);
static_assert(offsetof(Vdp2Regs, displayLatched) == 15);
static_assert(offsetof(Vdp2Regs, nbgOn) == 17);
static_assert(offsetof(Vdp2Regs, rbg1On) == 22);
static_assert(offsetof(Vdp2Regs, rbg0) == 24);
static_assert(offsetof(Vdp2Regs, nbg) == 176);
static_assert(offsetof(Vdp2Regs, nbg) + 3 * sizeof(LayerRegs) == 632);
static_assert(offsetof(Vdp2Regs, rotation) == 784);
static_assert(offsetof(Vdp2Regs, parameterTable) == 912);
static_assert(offsetof(Vdp2Regs, parameterMode) == 916);
static_assert(offsetof(Vdp2Regs, parameterWindow) == 917);
static_assert(offsetof(Vdp2Regs, window0) == 924);
static_assert(offsetof(Vdp2Regs, window0Lines) == 932);
static_assert(offsetof(Vdp2Regs, window0Table) == 936);
static_assert(offsetof(Vdp2Regs, window1) == 940);
static_assert(offsetof(Vdp2Regs, window1Lines) == 948);
static_assert(offsetof(Vdp2Regs, window1Table) == 952);
static_assert(offsetof(Vdp2Regs, spriteType) == 956);
static_assert(offsetof(Vdp2Regs, spriteColorCalc) == 959);
static_assert(offsetof(Vdp2Regs, spriteColorOffset) == 960);
static_assert(offsetof(Vdp2Regs, spritePriority) == 964);
static_assert(offsetof(Vdp2Regs, spriteSwEnable) == 972);
static_assert(offsetof(Vdp2Regs, spriteWindow) == 974);
static_assert(offsetof(Vdp2Regs, lineColor) == 980);
static_assert(offsetof(Vdp2Regs, back) == 988);
static_assert(offsetof(Vdp2Regs, offsetOn) == 996);
static_assert(offsetof(Vdp2Regs, offsetSelect) == 1003);
static_assert(offsetof(Vdp2Regs, offsetA) == 1010);
static_assert(offsetof(Vdp2Regs, offsetANonZero) == 1016);
static_assert(offsetof(Vdp2Regs, offsetB) == 1018);
static_assert(offsetof(Vdp2Regs, offsetBNonZero) == 1024);
static_assert(offsetof(Vdp2Regs, specialCodeA) == 1026);
static_assert(offsetof(Vdp2Regs, specialCodeB) == 1034);
static_assert(offsetof(Vdp2Regs, mosaicWidth) == 1044);
static_assert(offsetof(Vdp2Regs, mosaicHeight) == 1048);
static_assert(offsetof(Vdp2Regs, cellScrollTable) == 1052);
static_assert(offsetof(Vdp2Regs, shown) == 1056);
static_assert(offsetof(Vdp2Regs, rotationMaps) == 1064);
static_assert(offsetof(Vdp2Regs, coefficientBank) == 1320);

// Byte shift of one page and the map-number mask for a plane size, by cell size and name width.
u32 PageShift(u32 cellSize, bool twoWordNames);
u32 PlaneMask(u32 cellSize, bool twoWordNames, u32 planeSize);

}  // namespace nemrecomp::video
