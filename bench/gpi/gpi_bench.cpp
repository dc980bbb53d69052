// Drawing through the Qt presentation space onto an 800 by 1040 image, as the screen back
// end does for a data plot: a million short thin segments (each with its own attribute
// call, move and line), the same as wide strokes, and publishing the whole image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/qt/plot_image.h"

namespace {

using namespace kurvo;

constexpr int kWidth = 800;
constexpr int kHeight = 1040;

// A wiggly curve across the image, `count` points.
std::vector<GpiPoint> curve(int count) {
  std::vector<GpiPoint> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / count;
    points.push_back({static_cast<int32_t>(40 + t * 720),
                      static_cast<int32_t>(520 + 400 * std::sin(t * 200) * std::cos(t * 7))});
  }
  return points;
}

void BM_ThinSegments(benchmark::State& state) {
  PlotImage plot(kWidth, kHeight);
  PresentationSpace& space = plot.space();
  std::vector<GpiPoint> points = curve(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (size_t i = 1; i < points.size(); ++i) {
      space.setLineAttrs(static_cast<int>(i % state.range(1)), Mix::Overpaint);
      space.move(points[i - 1]);
      space.line(points[i]);
    }
    space.endDrawing();
  }
  state.SetItemsProcessed(state.iterations() * (points.size() - 1));
}
BENCHMARK(BM_ThinSegments)->Args({1000000, 1})->Args({1000000, 2})->Unit(benchmark::kMillisecond);

// A wide polyline in one path bracket.
void BM_WidePolyline(benchmark::State& state) {
  PlotImage plot(kWidth, kHeight);
  PresentationSpace& space = plot.space();
  std::vector<GpiPoint> points = curve(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    space.setAreaAttrs(0, Mix::Overpaint);
    space.setGeometricLineWidth(2);
    space.setLineEnd(LineEnd::Flat);
    space.setLineJoin(LineJoin::Mitre);
    space.beginPath();
    space.move(points[0]);
    for (size_t i = 1; i < points.size(); ++i) space.line(points[i]);
    space.endPath();
    space.strokePath();
    space.endDrawing();
  }
  state.SetItemsProcessed(state.iterations() * (points.size() - 1));
}
BENCHMARK(BM_WidePolyline)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Wide segments each in a path bracket of its own, as lines with caps at both ends are.
void BM_WideSegments(benchmark::State& state) {
  PlotImage plot(kWidth, kHeight);
  PresentationSpace& space = plot.space();
  std::vector<GpiPoint> points = curve(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (size_t i = 1; i < points.size(); ++i) {
      space.setGeometricLineWidth(2);
      space.setAreaAttrs(0, Mix::Overpaint);
      space.setLineEnd(LineEnd::Round);
      space.beginPath();
      space.move(points[i - 1]);
      space.line(points[i]);
      space.endPath();
      space.strokePath();
    }
    space.endDrawing();
  }
  state.SetItemsProcessed(state.iterations() * (points.size() - 1));
}
BENCHMARK(BM_WideSegments)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_PublishWholeImage(benchmark::State& state) {
  PlotImage plot(kWidth, kHeight);
  for (auto _ : state) {
    plot.space().setAreaAttrs(static_cast<int>(state.iterations() % 7), Mix::Overpaint);
    plot.space().move({0, 0});
    plot.space().box({kWidth - 1, kHeight - 1});
    plot.publish();
  }
}
BENCHMARK(BM_PublishWholeImage)->Unit(benchmark::kMicrosecond);

}  // namespace
