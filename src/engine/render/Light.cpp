/*
 * Draws spot and point lights as coloured shapes handed to the RenderSystem. A spot is a flat beam
 * of two triangles turned about its axis towards the camera, plus a small glow at its origin; a
 * point light is the glow alone. Directional lights draw nothing here.
 */
#include "engine/render/Light.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace velmora {

VELMORA_REGISTER_COMPONENT(Light);

float Light::SortDepth(const Camera& cam) const {
  // A lamp's cone reaches towards the field; sort it by the middle of the beam.
  const Transform& t = transform();
  Vec3 mid = type == Type::Spot ? t.Position() + t.Forward() * (range * 0.5f) : t.Position();
  const Transform& ct = cam.transform();
  return Vec3::Dot(mid - ct.Position(), ct.Forward());
}

void Light::Draw(RenderSystem& rs, const Camera& cam) {
  float k = Mathf::Clamp01(intensity);
  if (k <= 0 || type == Type::Directional) return;
  const Transform& t = transform();
  Vec3 pos = t.Position();
  Color c = EffectiveColor();
  const Transform& ct = cam.transform();
  if (type == Type::Spot) {
    Vec3 fwd = t.Forward().Normalized();
    Vec3 toCam = (ct.Position() - pos).Normalized();
    Vec3 side = Vec3::Cross(fwd, toCam).Normalized();
    // When the camera looks along the beam, the cross product vanishes and gives no usable side. A
    // proper side has squared length 1, so 0.5 tells the cases apart.
    if (side.SqrLength() < 0.5f) side = ct.Right();
    // The clamp keeps the half angle at 85 degrees or less, short of where the tangent runs to
    // infinity. Range 4 and a 30 degree cone give about 1.07.
    float halfWidth = range * std::tan(Mathf::Clamp(spotAngle, 1.0f, 170.0f) * 0.5f * Mathf::Deg2Rad);
    Vec3 end = pos + fwd * range;
    Color apex{c.r, c.g, c.b, c.a * 0.55f * k};
    Color edge{c.r, c.g, c.b, 0};
    Color mid{c.r, c.g, c.b, c.a * 0.18f * k};
    // Two halves, so the beam is brightest along its axis.
    Vec3 a[3] = {pos, end - side * halfWidth, end};
    Color ca[3] = {apex, edge, mid};
    rs.DrawWorldTriangle(cam, a, ca);
    Vec3 b[3] = {pos, end, end + side * halfWidth};
    Color cb[3] = {apex, mid, edge};
    rs.DrawWorldTriangle(cam, b, cb);
  }
  float glowSize = type == Type::Spot ? 0.8f : range;
  Vec3 r = ct.Right() * (glowSize * 0.5f), u = ct.Up() * (glowSize * 0.5f);
  // Corners run bottom left, top left, top right, bottom right, and must match the order of uv
  // below.
  Vec3 q[4] = {pos - r - u, pos - r + u, pos + r + u, pos + r - u};
  static const Vec2 uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  SDL_Texture* tex = rs.Texture(glow ? glow : Assets::GetSprite("light-glow"));
  rs.DrawWorldQuad(cam, tex, q, uv, Color{c.r, c.g, c.b, c.a * k}, true);
}

}  // namespace velmora
