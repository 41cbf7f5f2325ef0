// Exported drawing routines: each reads its overload's arguments and returns
// the command string (gLien writes its string in place).
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "drawing/commands.h"
#include "frame/context.h"
#include "frame/routine.h"

using namespace tvstd;
namespace dr = tvstd::drawing;

namespace {

// The overload index is the number of arguments given.
int SetShape(TvCallContext* ctx, char letter) {
  const int k = CtxOverload(ctx);
  std::array<int32_t, 6> args{};
  for (int i = 0; i < k; ++i) args[static_cast<size_t>(i)] = CtxArgInt(ctx, i + 1);
  return CtxSetString(
      ctx, dr::Shape(letter, std::span<const int32_t>(args.data(), static_cast<size_t>(k))));
}

}  // namespace

// gLien / gLink
TVSTD_ROUTINE(DESSIN_bgLien) {
  const std::string s = dr::Link(CtxArgString(ctx, 1));
  const ResultBuffer out = CtxResultBuffer(ctx);
  // Only a link that fits whole, with one character to spare, is written: a
  // cut link would leave the display inside an unterminated command.
  if (static_cast<uint64_t>(out.capacity) < s.size() + 1) {
    if (out.data) out.data[0] = '\0';
    return CtxSetStringLength(ctx, 0);
  }
  std::memcpy(out.data, s.data(), s.size());
  out.data[s.size()] = '\0';
  return CtxSetStringLength(ctx, static_cast<uint32_t>(s.size()));
}

// gFond / gBackground
TVSTD_ROUTINE(DESSIN_bgFond) {
  return CtxSetString(ctx,
                      dr::Background(CtxOverload(ctx) == 0 ? dr::ColourCode(CtxArgInt(ctx, 1))
                                                           : std::string(CtxArgString(ctx, 1))));
}

// gStylo / gPen
TVSTD_ROUTINE(DESSIN_bgStylo) {
  return CtxSetString(ctx, dr::Pen(CtxOverload(ctx) == 0 ? dr::ColourCode(CtxArgInt(ctx, 1))
                                                         : std::string(CtxArgString(ctx, 1))));
}

// gRectangle / gRectangle
TVSTD_ROUTINE(DESSIN_bgRectangle) { return SetShape(ctx, 'R'); }

// gCercle / gCircle
TVSTD_ROUTINE(DESSIN_bgCercle) { return SetShape(ctx, 'E'); }

// gLigne / gLine
TVSTD_ROUTINE(DESSIN_bgLigne) { return SetShape(ctx, 'D'); }

// gImage / gImage
TVSTD_ROUTINE(DESSIN_bgImage) {
  if (CtxOverload(ctx) == 0) return CtxSetString(ctx, dr::ImageByName(CtxArgString(ctx, 1)));
  return CtxSetString(ctx, dr::ImageByNumber(CtxArgInt(ctx, 1), CtxArgInt(ctx, 2)));
}

// gCoord / gCoord
TVSTD_ROUTINE(DESSIN_bgCoord) {
  // Overloads 0 to 3: (x, y), (text, y), (x, text), (text, text); a text
  // stands for a coordinate left as it is.
  const int k = CtxOverload(ctx);
  std::optional<int32_t> x, y;
  if (k == 0 || k == 2) x = CtxArgInt(ctx, 1);
  if (k == 0 || k == 1) y = CtxArgInt(ctx, 2);
  return CtxSetString(ctx, dr::Coord(x, y));
}

// gCadrage / gAlignment
TVSTD_ROUTINE(DESSIN_bgCadrage) {
  const int k = CtxOverload(ctx);
  std::optional<int32_t> n, m;
  if (k >= 1) n = CtxArgInt(ctx, 3);
  if (k == 2) m = CtxArgInt(ctx, 4);
  return CtxSetString(ctx, dr::Alignment(CtxArgString(ctx, 1), CtxArgString(ctx, 2), n, m));
}

// gARécupérer / gARetrieve
TVSTD_ROUTINE(DESSIN_bgARecuperer) { return CtxSetString(ctx, dr::Retrieve(CtxArgString(ctx, 1))); }

// RVB / RGB
TVSTD_ROUTINE(DESSIN_bRVB) {
  return CtxSetLong(ctx, dr::Rgb(CtxArgInt(ctx, 1), CtxArgInt(ctx, 2), CtxArgInt(ctx, 3)));
}
