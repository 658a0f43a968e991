// Country labels: where each living country's name goes on the political map, bent and turned
// to follow the largest connected block of its land.
#include "ext/vardeck_game.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <godot_cpp/variant/vector3.hpp>

#include "ext/convert.hpp"
#include "ext/ids.hpp"

namespace vardeck {

namespace {

constexpr std::uint64_t kMinLabelArea = 300;  // pixels
constexpr double kMaxAngle = 1.05;            // radians: text is never turned further

struct Label {
  double ox = 0.0;
  double oy = 0.0;
  double angle = 0.0;
  double a = 0.0;
  double b = 0.0;
  double c = 0.0;
  double u_from = 0.0;
  double u_to = 0.0;
  double font_size = 0.0;
};

// Unicode scalar values of UTF-8 text: every byte that does not continue a sequence.
std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char ch) { return (static_cast<unsigned char>(ch) & 0xC0) != 0x80; }));
}

double det3(double a11, double a12, double a13, double a21, double a22, double a23, double a31, double a32,
            double a33) {
  return a11 * (a22 * a33 - a23 * a32) - a12 * (a21 * a33 - a23 * a31) + a13 * (a21 * a32 - a22 * a31);
}

double clamp_to(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// A province of the block: its centre and its area as weight.
struct Point {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
};

// The same in the label's frame, with the radius of a disc of its area.
struct FramedPoint {
  double u = 0.0;
  double v = 0.0;
  double w = 0.0;
  double r = 0.0;
};

// The block's extent in the label's frame.
struct Extent {
  double umin = 0.0;
  double umax = 0.0;
  double vmin = 0.0;
  double vmax = 0.0;

  double length() const { return umax - umin; }
  double thickness() const { return vmax - vmin; }
};

// Reused across the countries of one call: no allocation per country once grown.
struct Scratch {
  std::vector<std::uint8_t> owned;
  std::vector<std::uint8_t> visited;
  std::vector<ProvinceId> block;
  std::vector<ProvinceId> best;
  std::vector<Point> points;
  std::vector<FramedPoint> framed;
};

// The largest connected block of the country's land into `s.best`, breadth first from each
// unvisited province in id order; a later block must be strictly larger to win. Returns its
// area. Land the country owns counts, whoever controls it.
std::uint64_t largest_block(const Simulation& sim, CountryId country, Scratch& s) {
  const std::size_t n = sim.world.provinces.size();
  s.owned.assign(n, 0);
  s.visited.assign(n, 0);
  s.best.clear();
  for (std::size_t i = 0; i < n; ++i) s.owned[i] = sim.world.provinces[i].owner == country ? 1 : 0;

  std::uint64_t best_area = 0;
  for (std::size_t start = 0; start < n; ++start) {
    if (!s.owned[start] || s.visited[start]) continue;
    s.block.clear();
    s.visited[start] = 1;
    s.block.push_back(ProvinceId(static_cast<std::uint32_t>(start)));
    std::uint64_t area = 0;
    for (std::size_t k = 0; k < s.block.size(); ++k) {
      const ProvinceGeo& p = ext::province_geo(sim, s.block[k]);
      area += p.area;
      for (const ProvinceId q : p.neighbors) {
        if (q.index() >= n) ext::province_state(sim, q);  // fails the call: no such province
        if (s.owned[q.index()] && !s.visited[q.index()]) {
          s.visited[q.index()] = 1;
          s.block.push_back(q);
        }
      }
    }
    if (area > best_area) {
      best_area = area;
      std::swap(s.best, s.block);
    }
  }
  return best_area;
}

void block_points(const Simulation& sim, const std::vector<ProvinceId>& block, std::vector<Point>& points) {
  points.clear();
  for (const ProvinceId id : block) {
    const ProvinceGeo& p = ext::province_geo(sim, id);
    points.push_back({static_cast<double>(p.center.x), static_cast<double>(p.center.y), static_cast<double>(p.area)});
  }
}

// The area-weighted mean of the centres.
void set_origin(const std::vector<Point>& points, Label& label) {
  double total = 0.0;
  double sx = 0.0;
  double sy = 0.0;
  for (const Point& p : points) {
    total += p.w;
    sx += p.x * p.w;
    sy += p.y * p.w;
  }
  label.ox = sx / total;
  label.oy = sy / total;
}

// The principal axis of the weighted spread, turned no further than text may be.
double principal_angle(const std::vector<Point>& points, const Label& label) {
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  for (const Point& p : points) {
    const double dx = p.x - label.ox;
    const double dy = p.y - label.oy;
    sxx += p.w * dx * dx;
    syy += p.w * dy * dy;
    sxy += p.w * dx * dy;
  }
  return clamp_to(0.5 * std::atan2(2.0 * sxy, sxx - syy), -kMaxAngle, kMaxAngle);
}

void to_label_frame(const std::vector<Point>& points, const Label& label, std::vector<FramedPoint>& framed) {
  const double cos_t = std::cos(label.angle);
  const double sin_t = std::sin(label.angle);
  framed.clear();
  for (const Point& p : points) {
    const double dx = p.x - label.ox;
    const double dy = p.y - label.oy;
    framed.push_back({dx * cos_t + dy * sin_t, dy * cos_t - dx * sin_t, p.w, 0.5 * std::sqrt(p.w)});
  }
}

// Each province counts as a disc of its area round its centre.
Extent extent_of(const std::vector<FramedPoint>& framed) {
  Extent e;
  bool first = true;
  for (const FramedPoint& p : framed) {
    if (first) {
      e = {p.u - p.r, p.u + p.r, p.v - p.r, p.v + p.r};
      first = false;
    } else {
      e.umin = std::min(e.umin, p.u - p.r);
      e.umax = std::max(e.umax, p.u + p.r);
      e.vmin = std::min(e.vmin, p.v - p.r);
      e.vmax = std::max(e.vmax, p.v + p.r);
    }
  }
  return e;
}

// The weighted least-squares parabola v = a u² + b u + c by Cramer's rule. Three provinces or
// fewer, or a system too close to singular, keep the straight baseline.
void fit_curve(const std::vector<FramedPoint>& framed, Label& label) {
  if (framed.size() < 4) return;
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0;
  for (const FramedPoint& p : framed) {
    const double w = p.w;
    const double u = p.u;
    const double v = p.v;
    const double u2 = u * u;
    s0 += w;
    s1 += w * u;
    s2 += w * u2;
    s3 += w * u2 * u;
    s4 += w * u2 * u2;
    t0 += w * v;
    t1 += w * u * v;
    t2 += w * u2 * v;
  }
  const double det = det3(s4, s3, s2, s3, s2, s1, s2, s1, s0);
  if (std::fabs(det) < 1e-9) return;
  label.a = det3(t2, s3, s2, t1, s2, s1, t0, s1, s0) / det;
  label.b = det3(s4, t2, s2, s3, t1, s1, s2, t0, s0) / det;
  label.c = det3(s4, s3, t2, s3, s2, t1, s2, s1, t0) / det;
}

// The bend stays within a third of the thickness over the text's half-length, the slope and
// the offset within the block.
void limit_curve(const Extent& extent, Label& label) {
  const double thickness = extent.thickness();
  const double half = 0.4 * extent.length();
  const double bend = half * half * std::fabs(label.a);
  if (bend > thickness / 3.0) label.a *= (thickness / 3.0) / bend;
  label.b = clamp_to(label.b, -0.4, 0.4);
  label.c = clamp_to(label.c, -thickness / 4.0, thickness / 4.0);
}

// The text covers the middle of the block's length, its size fitted to its characters and
// to the block's thickness.
void place_text(const Extent& extent, std::string_view name, Label& label) {
  const double length = extent.length();
  const double middle = (extent.umin + extent.umax) / 2.0;
  label.u_from = middle - 0.4 * length;
  label.u_to = middle + 0.4 * length;
  const double k = static_cast<double>(std::max<std::size_t>(characters(name), 1));
  label.font_size = clamp_to(std::min(0.8 * length / (1.1 * k), 0.45 * extent.thickness()), 6.0, 90.0);
}

// The label of one country, or none when its largest block is below the minimum area.
std::optional<Label> country_label(const Simulation& sim, const Country& country, Scratch& s) {
  if (largest_block(sim, country.id, s) < kMinLabelArea) return std::nullopt;
  block_points(sim, s.best, s.points);
  Label label;
  set_origin(s.points, label);
  label.angle = principal_angle(s.points, label);
  to_label_frame(s.points, label, s.framed);
  const Extent extent = extent_of(s.framed);
  fit_curve(s.framed, label);
  limit_curve(extent, label);
  place_text(extent, country.name, label);
  return label;
}

}  // namespace

godot::Array VardeckGame::country_labels() const {
  return reading(__func__, [&] {
    godot::Array result;
    if (sim_.world.provinces.empty()) return result;
    Scratch scratch;
    for (const Country& country : sim_.world.countries) {
      if (!country.alive) continue;
      const std::optional<Label> label = country_label(sim_, country, scratch);
      if (!label) continue;
      godot::Dictionary d;
      d["text"] = ext::to_godot(country.name);
      d["origin"] = godot::Vector2(static_cast<float>(label->ox), static_cast<float>(label->oy));
      d["angle"] = label->angle;
      d["curve"] =
          godot::Vector3(static_cast<float>(label->a), static_cast<float>(label->b), static_cast<float>(label->c));
      d["u_from"] = label->u_from;
      d["u_to"] = label->u_to;
      d["font_size"] = label->font_size;
      result.push_back(d);
    }
    return result;
  });
}

}  // namespace vardeck
