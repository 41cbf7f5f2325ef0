// Exported drawing routines: each reads its overload's arguments and returns
// the command string (gLien writes its string in place).
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "drawing/commands.h"
#include "frame/context.h"
#include "frame/routines.h"

using namespace tvstd;
namespace dr = tvstd::drawing;

namespace {

bool HasOverload(const TvCallContext* ctx, int count) {
  return CtxOverload(ctx) >= 0 && CtxOverload(ctx) < count;
}

// The overload index is the number of arguments given.
int ShapeRoutine(TvCallContext* ctx, char letter, int overloads) {
  if (!HasOverload(ctx, overloads)) return 0;
  return CtxGuarded(ctx, [letter](TvCallContext* c) {
    const int k = CtxOverload(c);
    std::array<int32_t, 6> args{};
    for (int i = 0; i < k; ++i) args[static_cast<size_t>(i)] = CtxArgInt(c, i + 1);
    return CtxSetString(
        c, dr::Shape(letter, std::span<const int32_t>(args.data(), static_cast<size_t>(k))));
  });
}

}  // namespace

extern "C" {

// gLien / gLink
int TVSTD_CALL DESSIN_bgLien(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    const std::string s = dr::Link(CtxArgString(c, 1));
    const ResultBuffer out = CtxResultBuffer(c);
    // Only a link that fits whole, with one character to spare, is written: a
    // cut link would leave the display inside an unterminated command.
    if (static_cast<uint64_t>(out.capacity) < s.size() + 1) {
      if (out.data) out.data[0] = '\0';
      return CtxSetStringLength(c, 0);
    }
    std::memcpy(out.data, s.data(), s.size());
    out.data[s.size()] = '\0';
    return CtxSetStringLength(c, static_cast<uint32_t>(s.size()));
  });
}

// gFond / gBackground
int TVSTD_CALL DESSIN_bgFond(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    return CtxSetString(c, dr::Background(CtxOverload(c) == 0 ? dr::ColourCode(CtxArgInt(c, 1))
                                                              : std::string(CtxArgString(c, 1))));
  });
}

// gStylo / gPen
int TVSTD_CALL DESSIN_bgStylo(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    return CtxSetString(c, dr::Pen(CtxOverload(c) == 0 ? dr::ColourCode(CtxArgInt(c, 1))
                                                       : std::string(CtxArgString(c, 1))));
  });
}

// gRectangle / gRectangle
int TVSTD_CALL DESSIN_bgRectangle(TvCallContext* ctx) { return ShapeRoutine(ctx, 'R', 7); }

// gCercle / gCircle
int TVSTD_CALL DESSIN_bgCercle(TvCallContext* ctx) { return ShapeRoutine(ctx, 'E', 7); }

// gLigne / gLine
int TVSTD_CALL DESSIN_bgLigne(TvCallContext* ctx) { return ShapeRoutine(ctx, 'D', 6); }

// gImage / gImage
int TVSTD_CALL DESSIN_bgImage(TvCallContext* ctx) {
  if (!HasOverload(ctx, 2)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    if (CtxOverload(c) == 0) return CtxSetString(c, dr::ImageByName(CtxArgString(c, 1)));
    return CtxSetString(c, dr::ImageByNumber(CtxArgInt(c, 1), CtxArgInt(c, 2)));
  });
}

// gCoord / gCoord
int TVSTD_CALL DESSIN_bgCoord(TvCallContext* ctx) {
  if (!HasOverload(ctx, 4)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    // Overloads 0 to 3: (x, y), (text, y), (x, text), (text, text); a text
    // stands for a coordinate left as it is.
    const int k = CtxOverload(c);
    std::optional<int32_t> x, y;
    if (k == 0 || k == 2) x = CtxArgInt(c, 1);
    if (k == 0 || k == 1) y = CtxArgInt(c, 2);
    return CtxSetString(c, dr::Coord(x, y));
  });
}

// gCadrage / gAlignment
int TVSTD_CALL DESSIN_bgCadrage(TvCallContext* ctx) {
  if (!HasOverload(ctx, 3)) return 0;
  return CtxGuarded(ctx, [](TvCallContext* c) {
    const int k = CtxOverload(c);
    std::optional<int32_t> n, m;
    if (k >= 1) n = CtxArgInt(c, 3);
    if (k == 2) m = CtxArgInt(c, 4);
    return CtxSetString(c, dr::Alignment(CtxArgString(c, 1), CtxArgString(c, 2), n, m));
  });
}

// gARécupérer / gARetrieve
int TVSTD_CALL DESSIN_bgARecuperer(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxGuarded(
      ctx, [](TvCallContext* c) { return CtxSetString(c, dr::Retrieve(CtxArgString(c, 1))); });
}

// RVB / RGB
int TVSTD_CALL DESSIN_bRVB(TvCallContext* ctx) {
  if (!HasOverload(ctx, 1)) return 0;
  return CtxSetLong(ctx, dr::Rgb(CtxArgInt(ctx, 1), CtxArgInt(ctx, 2), CtxArgInt(ctx, 3)));
}

}  // extern "C"
