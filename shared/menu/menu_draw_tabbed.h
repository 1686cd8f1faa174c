// The tabbed menu's painter, shared by the files that draw its frame, its rows and its description:
// the look of the call (normal or CRT), the panel and the places its parts leave for the others.
#pragma once

#include <string>
#include <vector>

#include "shared/menu/menu.h"
#include "shared/menu/menu_draw.h"

namespace recomp {

// The sizes and colours of one look; c0 to c11 name the colours the parts share.
struct MenuTheme {
  bool crt = false;
  float u = 1, t = 2;
  float rowHeight = 0, headingHeight = 0, barHeight = 0, tabHeight = 0, footerHeight = 0;
  uint32_t darken = 0, panel = 0;
  uint32_t c[12] = {};
};

MenuTheme MakeMenuTheme(bool crt, int width, int height);

// ASCII letters and the two-byte Latin letters to capitals, as the CRT look shows every text.
std::string UpperText(const std::string& text);

class TabbedPainter {
 public:
  TabbedPainter(const Menu& menu, uint32_t* pixels, int width, int height);
  void Paint();

  // Geometry of the panel, public for the tests that check it.
  MenuTheme theme;
  float X0 = 0, Y0 = 0, PW = 0, PH = 0;

 private:
  void Bar();
  void TabStrip();
  void TabStripCrt(float top);
  void TabStripNormal(float top);
  void Described();
  void Rows();
  void Description();
  void SideColumn();
  void Footer();
  void HotkeyQuestion();

  float Width(const std::string& text, float scale) const;
  void Text(uint32_t colour, const std::string& text, float x, float y, float scale);
  void Scrolling(uint32_t colour, const std::string& text, float x, float y, float width, float scale);
  // Notes where a text went, for the layout checks.
  void Placed(const std::string& text, float x, float y, float width, float height);
  void Box(int kind, int value, float x, float y, float w, float h);
  void Fill(uint32_t colour, float x, float y, float w, float h);
  // A small arrow pointing up or down, its rows height pixels from top.
  void Triangle(uint32_t colour, float middle, float top, float height, bool up);
  bool Wide() const;
  float DescriptionBoxHeight() const;
  int DescriptionLines() const;
  // Narrow layout: lines the description box takes from the rows' area when every row fits anyway.
  void GrowDescription();
  std::string TabName() const;
  bool ValidPicture(const std::vector<uint32_t>& pixels, int w, int h) const;

  const Menu& m_;
  MenuTextContext ctx_;
  int w_ = 0, h_ = 0;
  float tabBottom_ = 0, footerTop_ = 0;
  double seconds_ = 0;
  // What the description speaks of.
  Menu::Row describedRow_;
  bool describing_ = false;
  std::string label_, value_, note_, shown_;
  bool showsMessage_ = false;
  const MenuSlotInfo* slotPicture_ = nullptr;
  int extraLines_ = 0;
};

}  // namespace recomp
