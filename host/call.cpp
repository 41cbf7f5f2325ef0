// One call of a routine from the shell: the arguments are evaluated, the
// overload needing the fewest conversions is chosen, each argument is placed
// in its declared form (marshal.h), the call context is filled and the
// routine called; then the error it reported is printed and released, the
// arguments it marked as outputs are copied back into their variables, and its
// result is read by the type it stored.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "marshal.h"
#include "progress.h"
#include "script.h"
#include "syntax.h"
#include "text.h"

namespace tvhost {
namespace {

// The overload needing the fewest conversions, the first of equals; -1 when
// none takes these values.
int ChooseOverload(const TvFunctionEntry& f, const std::vector<Value>& values) {
  const size_t count = values.size();
  int best = -1, bestCost = 0;
  for (int o = 0; o < f.overloadCount; ++o) {
    const TvSignature& sig = f.signatures[o];
    if (static_cast<size_t>(sig.count & 0x7F) != count) continue;
    int cost = 0;
    for (size_t k = 0; k < count && cost >= 0; ++k) {
      int c = ConversionCost(values[k].kind, sig.params[k].code);
      cost = c < 0 ? -1 : cost + c;
    }
    if (cost >= 0 && (best < 0 || cost < bestCost)) {
      best = o;
      bestCost = cost;
    }
  }
  return best;
}

// Why no overload fits: a name that is not set, or the kinds given.
std::string NoOverload(const Node& n, const std::vector<Value>& values, Lang lang) {
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k].kind == Value::Unbound) return Say(lang, Msg::UnknownName, {n.args[k].name});
  std::string kinds;
  for (size_t k = 0; k < values.size(); ++k) {
    if (k) kinds += ", ";
    kinds += KindName(values[k].kind, lang);
  }
  return Say(lang, Msg::NoOverload,
             {n.name, values.empty() ? Say(lang, Msg::NoArguments) : "(" + kinds + ")"});
}

// What a call context points to, alive for the call; element 0 of each
// array is not used.
struct CallArrays {
  explicit CallArrays(size_t count)
      : values(count + 1, 0), types(count + 1, 0), flags(count + 1, 0), sizes(count + 1, 0) {}
  std::vector<tv_addr_t> values;
  std::vector<uint8_t> types, flags;
  std::vector<uint16_t> sizes;
  int16_t errorSlot = 0;
};

}  // namespace

// Arguments first, left to right; a variable not set yet can only receive a
// result.
bool Session::EvalArguments(const Node& n, std::vector<Value>* values) {
  values->assign(n.args.size(), Value{});
  for (size_t k = 0; k < n.args.size(); ++k) {
    const Node& a = n.args[k];
    if (a.kind == Node::Name && !variables_.count(FoldName(a.name)) &&
        !constantIndex_.count(FoldName(a.name))) {
      (*values)[k].kind = Value::Unbound;
      continue;
    }
    if (!Eval(a, &(*values)[k])) return false;
  }
  return true;
}

// Literals and named constants are constant arguments: a routine may not
// write into them.
bool Session::IsConstantArgument(const Node& a) const {
  return a.kind == Node::Literal || (a.kind == Node::Name && !variables_.count(FoldName(a.name)) &&
                                     constantIndex_.count(FoldName(a.name)));
}

// Prints the message the routine reported, if any, and hands its record back
// to the component.
void Session::ReportRoutineError(TvCallContext& ctx) {
  ++routineErrors_;
  std::string text;
  const bool hasMessage = ctx.error.items != 0 || ctx.error.messageId != 0;
  if (ctx.error.items && ctx.error.itemCount) {
    TvErrorItem item;
    std::memcpy(&item, reinterpret_cast<const void*>(ctx.error.items), sizeof item);
    if (item.text) text = Cp1252ToUtf8(reinterpret_cast<const char*>(item.text));
  }
  if (hasMessage) {
    std::fprintf(out_, "error %u: %s\n", static_cast<unsigned>(ctx.error.messageId), text.c_str());
    entry_(TV_CMD_RELEASE_RECORD, 0, reinterpret_cast<tv_addr_t>(&ctx.error));
  } else {
    std::fputs("error\n", out_);
  }
  std::fflush(out_);
}

bool Session::Call(const Node& n, Value* out) {
  const TvFunctionEntry& f = functions_[n.function];
  const size_t count = n.args.size();

  std::vector<Value> values;
  if (!EvalArguments(n, &values)) return false;
  const int overload = ChooseOverload(f, values);
  if (overload < 0) return Fail(NoOverload(n, values, lang_));
  const TvSignature& sig = f.signatures[overload];

  // Each argument in its declared form.
  std::vector<const ParamForm*> forms(count + 1, nullptr);
  std::vector<Arg> args(count + 1);
  for (size_t k = 1; k <= count; ++k) {
    const uint8_t code = sig.params[k - 1].code;
    forms[k] = FindParamForm(code);
    if (!forms[k])
      return Fail(Say(lang_, Msg::ParameterCodeUnsupported, {n.name, std::to_string(code)}));
    const std::string label = Say(lang_, Msg::ArgumentOf, {std::to_string(k), n.name});
    std::string error;
    if (!PlaceArgument(*forms[k], values[k - 1], label, lang_, &args[k], &error))
      return Fail(error);
  }

  // The context of the call.
  CallArrays arrays(count);
  for (size_t k = 1; k <= count; ++k) {
    arrays.values[k] = reinterpret_cast<tv_addr_t>(args[k].value.data());
    arrays.types[k] = args[k].type;
    arrays.sizes[k] = args[k].size;
    arrays.flags[k] = IsConstantArgument(n.args[k - 1]) ? TV_FLAG_CONSTANT : 0;
  }
  std::memset(result_.data(), 0, result_.size());
  TvCallContext ctx{};
  ctx.overload = static_cast<int16_t>(overload);
  ctx.argCount = static_cast<int16_t>(count);
  ctx.argValues = reinterpret_cast<tv_addr_t>(arrays.values.data());
  ctx.argTypes = reinterpret_cast<tv_addr_t>(arrays.types.data());
  ctx.argSizes = reinterpret_cast<tv_addr_t>(arrays.sizes.data());
  ctx.errorSlot = reinterpret_cast<tv_addr_t>(&arrays.errorSlot);
  ctx.resultType = sig.result;
  ctx.resultBuffer = reinterpret_cast<tv_addr_t>(result_.data());
  ctx.resultCapacity = kResultCapacity;
  ctx.argFlags = reinterpret_cast<tv_addr_t>(arrays.flags.data());
  ctx.instance = instance_;
  ctx.stringModule = module_;
  ctx.progressWindow = progressWindow_;

  int handled = 0;
  {
    const FileWatch watch(f.nameEn ? f.nameEn : "", values.size() > 1 ? values[0].s : "",
                          values.size() > 1 ? values[1].s : "");
    handled = f.routine ? f.routine(&ctx) : 0;
  }
  if (!handled) {
    ReportRoutineError(ctx);
    return false;
  }
  if (ctx.error.items) entry_(TV_CMD_RELEASE_RECORD, 0, reinterpret_cast<tv_addr_t>(&ctx.error));

  // Values the routine wrote back into variables.
  for (size_t k = 1; k <= count; ++k) {
    const Node& a = n.args[k - 1];
    if (arrays.flags[k] != TV_FLAG_OUTPUT || a.kind != Node::Name) continue;
    Value v;
    if (ReadBack(*forms[k], args[k], arrays.types[k], arrays.sizes[k], &v))
      variables_[FoldName(a.name)] = v;
  }

  *out = DecodeResult(ctx.resultType, result_.data(),
                      std::min<size_t>(ctx.resultLength, kResultCapacity));
  return true;
}

}  // namespace tvhost
