// Exported routines of the spreadsheet reader.
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "frame/context.h"
#include "frame/routine.h"
#include "xls/workbook.h"

using namespace tvstd;
using namespace tvstd::xls;

namespace {

// The text xlsTitreColonne and xlsDonnée answer when they fail.
constexpr char kFailureText[] = "\x01";
// Upper limit for the text length asked of the workbook, however large the caller's buffer is.
constexpr uint32_t kMaxStringResult = 32767;

// Handles are 16-bit and signed: an argument of 65535 arrives as -1, the value a failed open
// returns.
int16_t HandleArg(const TvCallContext* ctx) { return static_cast<int16_t>(CtxArgInt(ctx, 1)); }

// Gives 0 when there is no result buffer, so the workbook is still called and can record a
// parameter error.
size_t StringCapacity(const TvCallContext* ctx) {
  ResultBuffer b = CtxResultBuffer(ctx);
  if (!b.data) return 0;
  return b.capacity < kMaxStringResult ? b.capacity : kMaxStringResult;
}

// Without a result buffer there is nowhere to put the text: the call still
// answers (an empty string), and the message of a parameter error is in the
// workbook's text.
int SetText(TvCallContext* ctx, const char* text, size_t length) {
  if (!CtxResultBuffer(ctx).data) return CtxSetStringLength(ctx, 0);
  return CtxSetString(ctx, text, static_cast<int32_t>(length));
}
int SetText(TvCallContext* ctx, const std::string& text) {
  return SetText(ctx, text.data(), text.size());
}
int SetText(TvCallContext* ctx, const char* text) { return SetText(ctx, text, std::strlen(text)); }

}  // namespace

// xlsOuvre / xlsOpen: running out of memory is a failed open (-1), not a
// failed call.
TVSTD_ROUTINE(XLS_bxlsOuvre) {
  try {
    WorkbookTable& table = Workbooks();
    table.lastOpenError.clear();
    auto workbook = std::make_unique<Workbook>(CtxInstance(ctx), CtxStringModule(ctx));
    if (!workbook->Open(CtxArgString(ctx, 1))) {
      table.lastOpenError = workbook->ErrorText();
      return CtxSetShort(ctx, -1);
    }
    return CtxSetShort(ctx, table.Insert(std::move(workbook)));
  } catch (const std::bad_alloc&) {
    return CtxSetShort(ctx, -1);
  }
}

// xlsFerme / xlsClose
TVSTD_ROUTINE(XLS_bxlsFerme) {
  Workbooks().Close(HandleArg(ctx));
  return 1;
}

// xlsVersion / xlsVersion
TVSTD_ROUTINE(XLS_bxlsVersion) {
  int16_t version = 0;
  if (const Workbook* w = Workbooks().Get(HandleArg(ctx))) {
    switch (w->VersionCode()) {
      case 0: version = 2; break;
      case 2: version = 3; break;
      case 4: version = 4; break;
      case 8: version = 5; break;
      case 16: version = 8; break;
      default: break;
    }
  }
  return CtxSetShort(ctx, version);
}

// xlsNbColonnes / xlsNbColumns
TVSTD_ROUTINE(XLS_bxlsNombreColonnes) {
  const Workbook* w = Workbooks().Get(HandleArg(ctx));
  return CtxSetShort(ctx, w ? w->ColumnCount() : 0);
}

// xlsNbLignes / xlsNbRows
TVSTD_ROUTINE(XLS_bxlsNombreLignes) {
  const Workbook* w = Workbooks().Get(HandleArg(ctx));
  size_t rows = w ? w->RowCount() : 0;
  return CtxSetShort(ctx, static_cast<int16_t>(rows > 0x7FFF ? 0x7FFF : rows));
}

// xlsTypeColonne / xlsColumnType
TVSTD_ROUTINE(XLS_bxlsTypeColonne) {
  const Workbook* w = Workbooks().Get(HandleArg(ctx));
  return CtxSetShort(ctx, static_cast<int16_t>(w ? w->ColumnType(CtxArgInt(ctx, 2)) : 0));
}

// xlsTitreColonne / ColumnTitle: running out of memory gives the failure text.
TVSTD_ROUTINE(XLS_bxlsTitreColonne) {
  try {
    Workbook* w = Workbooks().Get(HandleArg(ctx));
    std::string title;
    if (w && w->ColumnTitle(CtxArgInt(ctx, 2), StringCapacity(ctx), &title))
      return SetText(ctx, title);
  } catch (const std::bad_alloc&) {
  }
  return SetText(ctx, kFailureText);
}

// xlsDonnée / xlsData: running out of memory gives the failure text.
TVSTD_ROUTINE(XLS_bxlsDonnee) {
  try {
    Workbook* w = Workbooks().Get(HandleArg(ctx));
    std::string text;
    if (w && w->Data(CtxArgInt(ctx, 2), CtxArgInt(ctx, 3), StringCapacity(ctx), &text))
      return SetText(ctx, text);
  } catch (const std::bad_alloc&) {
  }
  return SetText(ctx, kFailureText);
}

// xlsErreur / xlsError
TVSTD_ROUTINE(XLS_bxlsErreur) {
  int16_t handle = HandleArg(ctx);
  if (handle == -1) return SetText(ctx, Workbooks().lastOpenError);
  if (const Workbook* w = Workbooks().Get(handle)) return SetText(ctx, w->ErrorText());
  return SetText(ctx, "");
}
