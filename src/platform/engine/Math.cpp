#include "platform/engine/Math.h"

#include <cstring>

namespace hop {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.Normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

namespace {
// AngleAxis about a unit axis, which needs no normalising; the axis' zeros still multiply the sine
// so a negative angle gives the same signed zeros. A zero angle (the usual x and y) skips sin and cos:
// sin(+-0) is +-0 and cos(+-0) is 1.
struct HalfTurn {
    float s, c;
};
HalfTurn Half(float degrees) {
    const float h = degrees * kDeg2Rad * 0.5f;
    if (h == 0) return {h, 1.0f};
    return {std::sin(h), std::cos(h)};
}
}  // namespace

Quat Quat::Euler(Vec3 d) {
    const HalfTurn hx = Half(d.x), hy = Half(d.y), hz = Half(d.z);
    const Quat qx{hx.s, 0.0f * hx.s, 0.0f * hx.s, hx.c};
    const Quat qy{0.0f * hy.s, hy.s, 0.0f * hy.s, hy.c};
    const Quat qz{0.0f * hz.s, 0.0f * hz.s, hz.s, hz.c};
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of qy * qx * qz: the rotation matrix's row/column terms give x first.
    Quat q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    sinX = Mathf::Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sinX) > 0.99999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(2.0f * (q.w * q.y - q.x * q.z), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinX) * kRad2Deg;
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < kEpsilon) return Identity();
    return {x / l, y / l, z / l, w / l};
}

float Quat::Angle(const Quat& a, const Quat& b) {
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

namespace {
// The arc from a to b at t; normalised near the ends (a straight blend there), and on the arc when asked.
Quat Arc(Quat a, Quat b, float t, bool normaliseArc) {
    float d = Quat::Dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    return normaliseArc ? q.Normalized() : q;
}
}  // namespace

Quat Quat::Slerp(Quat a, Quat b, float t) { return Arc(a, b, Mathf::Clamp01(t), false); }
Quat Quat::SlerpUnclamped(Quat a, Quat b, float t) { return Arc(a, b, t, true); }

bool Color::FromHex(const char* text, Color& out) {
    if (!text) return false;
    if (*text == '#') ++text;
    size_t n = std::strlen(text);
    if (n != 6 && n != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[i * 2 + k];
            unsigned d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = 10 + c - 'a';
            else if (c >= 'A' && c <= 'F') d = 10 + c - 'A';
            else return false;
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    out = {static_cast<float>(v[0]) / 255.0f, static_cast<float>(v[1]) / 255.0f, static_cast<float>(v[2]) / 255.0f,
           static_cast<float>(v[3]) / 255.0f};
    return true;
}

}  // namespace hop
