#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

// The median of the values; 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The ratios of a benchmark's rounds as counters: their median under the
// name, their least and greatest under the name with "_min" and "_max".
inline void CountRatios(benchmark::State& state, const std::string& name,
                        const std::vector<double>& ratios) {
  if (ratios.empty()) return;
  state.counters[name] = Median(ratios);
  state.counters[name + "_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters[name + "_max"] = *std::max_element(ratios.begin(), ratios.end());
}

}  // namespace bench
