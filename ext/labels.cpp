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

// Reused across the countries of one call: no allocation per country once grown.
struct Scratch {
  std::vector<std::uint8_t> owned;
  std::vector<std::uint8_t> visited;
  std::vector<ProvinceId> block;
  std::vector<ProvinceId> best;
};

// The label of one country, or none when its largest block is below the minimum area.
std::optional<Label> country_label(const Simulation& sim, const Country& country, Scratch& s) {
  const std::size_t n = sim.world.provinces.size();
  s.owned.assign(n, 0);
  s.visited.assign(n, 0);
  s.best.clear();
  for (std::size_t i = 0; i < n; ++i) s.owned[i] = sim.world.provinces[i].owner == country.id ? 1 : 0;

  // The largest connected block of owned land, breadth first from each unvisited province in
  // id order; a later block must be strictly larger to win.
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
  if (best_area < kMinLabelArea) return std::nullopt;

  Label label;
  double total = 0.0;
  double sx = 0.0;
  double sy = 0.0;
  for (const ProvinceId id : s.best) {
    const ProvinceGeo& p = ext::province_geo(sim, id);
    const double w = p.area;
    total += w;
    sx += static_cast<double>(p.center.x) * w;
    sy += static_cast<double>(p.center.y) * w;
  }
  label.ox = sx / total;
  label.oy = sy / total;

  // The principal axis of the weighted spread.
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  for (const ProvinceId id : s.best) {
    const ProvinceGeo& p = ext::province_geo(sim, id);
    const double w = p.area;
    const double dx = static_cast<double>(p.center.x) - label.ox;
    const double dy = static_cast<double>(p.center.y) - label.oy;
    sxx += w * dx * dx;
    syy += w * dy * dy;
    sxy += w * dx * dy;
  }
  label.angle = clamp_to(0.5 * std::atan2(2.0 * sxy, sxx - syy), -kMaxAngle, kMaxAngle);
  const double cos_t = std::cos(label.angle);
  const double sin_t = std::sin(label.angle);

  // In the label's frame: the extent and the sums of the weighted least-squares parabola.
  double umin = 0.0;
  double umax = 0.0;
  double vmin = 0.0;
  double vmax = 0.0;
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, t0 = 0.0, t1 = 0.0, t2 = 0.0;
  bool first = true;
  for (const ProvinceId id : s.best) {
    const ProvinceGeo& p = ext::province_geo(sim, id);
    const double w = p.area;
    const double dx = static_cast<double>(p.center.x) - label.ox;
    const double dy = static_cast<double>(p.center.y) - label.oy;
    const double u = dx * cos_t + dy * sin_t;
    const double v = dy * cos_t - dx * sin_t;
    const double r = 0.5 * std::sqrt(w);
    if (first) {
      umin = u - r;
      umax = u + r;
      vmin = v - r;
      vmax = v + r;
      first = false;
    } else {
      umin = std::min(umin, u - r);
      umax = std::max(umax, u + r);
      vmin = std::min(vmin, v - r);
      vmax = std::max(vmax, v + r);
    }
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
  const double length = umax - umin;
  const double thickness = vmax - vmin;

  if (s.best.size() >= 4) {
    const double det = det3(s4, s3, s2, s3, s2, s1, s2, s1, s0);
    if (std::fabs(det) >= 1e-9) {
      label.a = det3(t2, s3, s2, t1, s2, s1, t0, s1, s0) / det;
      label.b = det3(s4, t2, s2, s3, t1, s1, s2, t0, s0) / det;
      label.c = det3(s4, s3, t2, s3, s2, t1, s2, s1, t0) / det;
    }
  }

  // The bend stays within a third of the thickness over the text's half-length.
  const double half = 0.4 * length;
  const double bend = half * half * std::fabs(label.a);
  if (bend > thickness / 3.0) label.a *= (thickness / 3.0) / bend;
  label.b = clamp_to(label.b, -0.4, 0.4);
  label.c = clamp_to(label.c, -thickness / 4.0, thickness / 4.0);

  const double middle = (umin + umax) / 2.0;
  label.u_from = middle - 0.4 * length;
  label.u_to = middle + 0.4 * length;
  const double k = static_cast<double>(std::max<std::size_t>(characters(country.name), 1));
  label.font_size = clamp_to(std::min(0.8 * length / (1.1 * k), 0.45 * thickness), 6.0, 90.0);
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
