// Text routines: pinyin initials over a long mixed text, capitals of amounts,
// rounding.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "frame/money.h"
#include "frame/pinyin.h"
#include "platform/gbk.h"

using namespace tessaly;

namespace {

// About `chars` characters of payer names, addresses, item texts: Chinese
// characters, ASCII and full-width letters and digits, punctuation, symbols.
QString MixedText(int chars) {
  // The pieces are appended in turn until the text reaches chars, and left trims any overshoot.
  // For 16, the 4 characters of the first piece plus the 12 of the second give exactly 16.
  const QStringList pieces = {
      QString::fromUtf8("交款单位"),
      QString::fromUtf8("北京市朝阳区建国路88号"),
      QString::fromUtf8("ABC科技有限公司"),
      QString::fromUtf8("（第３分公司）"),
      QString::fromUtf8("物业管理费 2024年第二季度"),
      QString::fromUtf8("③号楼Ⅻ层，β区"),
      QString::fromUtf8("齐鲁石化·胜利油田"),
      QString::fromUtf8("兡瓧乂齄"),
      QString::fromUtf8("ＡＢ１２-Room 305"),
      QString::fromUtf8("【收款收据】"),
  };
  QString text;
  for (int i = 0; text.size() < chars; ++i) text += pieces[i % pieces.size()];
  return text.left(chars);
}

void BM_PinyinInitialsGbk(benchmark::State& state) {
  const QString text = MixedText(static_cast<int>(state.range(0)));
  // The GBK form is made once, outside the timed loop, so only PinyinInitials is measured.
  const QByteArray gbk = ToGbk(text);
  for (auto _ : state) benchmark::DoNotOptimize(PinyinInitials(gbk));
  // Characters are counted as QString units of the text, while bytes count the GBK form.
  state.SetItemsProcessed(state.iterations() * text.size());  // characters
  state.SetBytesProcessed(state.iterations() * gbk.size());
}
BENCHMARK(BM_PinyinInitialsGbk)->Arg(16)->Arg(100000);

void BM_PinyinInitialsUnicode(benchmark::State& state) {
  const QString text = MixedText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PinyinInitials(text));
  state.SetItemsProcessed(state.iterations() * text.size());  // characters
}
BENCHMARK(BM_PinyinInitialsUnicode)->Arg(16)->Arg(100000);

void BM_AmountToCapitals(benchmark::State& state) {
  // Every pass converts all nine strings, so one item is one AmountToCapitals call.
  const QStringList amounts = {"10.50", "0.05",   "1234567890.12", "100010000.00",  "9999999999.99",
                               "1.204", "105.00", "-10.50",        "12345678901.00"};
  for (auto _ : state)
    for (const QString& a : amounts) benchmark::DoNotOptimize(AmountToCapitals(a));
  state.SetItemsProcessed(state.iterations() * amounts.size());
}
BENCHMARK(BM_AmountToCapitals);

void BM_RoundToPlaces(benchmark::State& state) {
  // x grows by 0.001 each iteration, so every call gets a new input and the result cannot be
  // computed once and reused.
  double x = 0.125;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RoundToPlaces(2, x));
    x += 0.001;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundToPlaces);

}  // namespace
