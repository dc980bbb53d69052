#include "shell/qt/editor_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>

namespace kurvo {

namespace {

// Pixel sizes tried for a scalable family.
constexpr int kSmallestPixels = 8;
constexpr int kLargestPixels = 48;
constexpr int kDefaultPixels = 15;

QFont fontAtPixels(const QString& family, int pixels) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  font.setFixedPitch(true);
  font.setKerning(false);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

int halfAscent(const QFont& font) { return (QFontMetrics(font).ascent() + 1) / 2; }

// The pixel size of `family` whose half ascent is `size`, or 0.
int pixelsForSize(const QString& family, int size) {
  for (int pixels = kSmallestPixels; pixels <= kLargestPixels; ++pixels)
    if (halfAscent(fontAtPixels(family, pixels)) == size) return pixels;
  return 0;
}

// Judged by the advances the grid relies on (fontconfig and Qt disagree on
// some families' spacing).
bool isFixedPitch(const QFont& font) {
  QFontMetrics m(font);
  int advance = m.horizontalAdvance('M');
  for (char c : {'i', 'W', '.', '0', ' ', '_'})
    if (m.horizontalAdvance(QLatin1Char(c)) != advance) return false;
  return advance > 0;
}

// The families that can be the editor's: the system's fixed-pitch font
// first, then those the font database calls fixed-pitch.
QStringList candidateFamilies() {
  QStringList families;
  families << QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family();
  for (const QString& family : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(family) && !families.contains(family)) families << family;
  return families;
}

EditorFont measured(const QFont& font) {
  QFontMetrics m(font);
  EditorFont e;
  e.font = font;
  e.family = QFontInfo(font).family().toStdString();
  e.size = halfAscent(font);
  e.cellWidth = std::max(1, m.horizontalAdvance('M'));
  e.ascent = m.ascent();
  e.descender = m.descent();
  e.cellHeight = std::max(1, m.ascent() + m.descent() + std::max(0, m.leading()));
  return e;
}

}  // namespace

std::vector<FontChoice> fixedPitchFonts() {
  std::vector<FontChoice> fonts;
  for (const QString& family : candidateFamilies()) {
    if (!isFixedPitch(fontAtPixels(family, 14))) continue;
    int last = -1;
    for (int pixels = kSmallestPixels; pixels <= kLargestPixels; ++pixels) {
      int size = halfAscent(fontAtPixels(family, pixels));
      if (size == last) continue;
      last = size;
      fonts.push_back({family.toStdString(), size});
    }
  }
  return fonts;
}

std::optional<EditorFont> chooseEditorFont(const std::string& family, int size) {
  QString name = QString::fromStdString(family).trimmed();
  if (!name.isEmpty()) {
    if (int pixels = pixelsForSize(name, size)) {
      QFont font = fontAtPixels(name, pixels);
      if (isFixedPitch(font) && QFontInfo(font).family() == name) return measured(font);
    }
  }
  // The fallback: the first fixed-pitch family, at the size when it has it.
  for (const QString& candidate : candidateFamilies()) {
    int pixels = size > 0 ? pixelsForSize(candidate, size) : 0;
    QFont font = fontAtPixels(candidate, pixels ? pixels : kDefaultPixels);
    if (isFixedPitch(font)) return measured(font);
  }
  return std::nullopt;
}

}  // namespace kurvo
