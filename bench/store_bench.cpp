// The keyed store against two other containers, in the same run: an
// insertion-ordered hash map (tsl::ordered_map) and a bare
// boost::unordered_map, all three hashing with boost::hash.
//
// Key kinds: int32 sequential, int32 random, double, short text (6
// characters, held in the string object) and long text (32 characters,
// 64 bytes on the heap); values are doubles. Sizes 10 to 1,000,000.
// Operations: build by put, get of present and absent keys, isKey of present
// keys, indexOf, valueAt, remove at the front, middle and back (each followed
// by putting the key back, so that the size stays), clear and refill.
//
// Benchmark names read <operation>/<container>/<key kind>/<size>. The bare
// hash map keeps no order, so it has no indexOf and no valueAt, and its
// removals are of the key that the store has at that position.
#include <algorithm>
#include <map>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <benchmark/benchmark.h>
#include <boost/functional/hash.hpp>
#include <boost/unordered_map.hpp>
#include <boost/version.hpp>
#include <tsl/ordered_map.h>

#include "store/store.h"

namespace {

enum class KeyKind { SequentialInt, RandomInt, Double, ShortText, LongText };

const char* kindName(KeyKind kind) {
  switch (kind) {
    case KeyKind::SequentialInt: return "int32_sequential";
    case KeyKind::RandomInt: return "int32_random";
    case KeyKind::Double: return "double";
    case KeyKind::ShortText: return "text_short";
    case KeyKind::LongText: return "text_long";
  }
  return "";
}

std::string textOf(const std::string& chars) {
  std::string units;
  for (char c : chars) {
    units.push_back(c);
    units.push_back('\0');
  }
  return units;
}

std::string textKey(std::uint32_t n, bool longText) {
  std::string chars(longText ? 32 : 6, 'a');
  for (std::size_t i = 0; i < chars.size() && n != 0; ++i, n /= 26) {
    chars[chars.size() - 1 - i] = char('a' + n % 26);
  }
  return textOf(chars);
}

// n distinct keys (the store's content) and n keys that none of them equals.
template <class K>
void makeKeys(KeyKind kind, std::size_t n, std::vector<K>& present, std::vector<K>& absent) {
  std::mt19937 rng(7);
  present.clear();
  absent.clear();
  if constexpr (std::is_same_v<K, std::int32_t>) {
    if (kind == KeyKind::SequentialInt) {
      for (std::size_t i = 0; i < n; ++i) {
        present.push_back(std::int32_t(i));
        absent.push_back(std::int32_t(n + i));
      }
      return;
    }
    std::unordered_set<std::int32_t> seen;
    while (present.size() + absent.size() < 2 * n) {
      const auto k = std::int32_t(rng());
      if (!seen.insert(k).second) continue;
      (present.size() <= absent.size() ? present : absent).push_back(k);
    }
  } else if constexpr (std::is_same_v<K, double>) {
    std::uniform_real_distribution<double> d(-1e6, 1e6);
    std::unordered_set<double> seen;
    while (present.size() + absent.size() < 2 * n) {
      const double k = d(rng);
      if (!seen.insert(k).second) continue;
      (present.size() <= absent.size() ? present : absent).push_back(k);
    }
  } else {
    // Text keys: distinct numbers spelled in letters, in random order.
    std::vector<std::uint32_t> numbers(2 * n);
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = std::uint32_t(i);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    const bool longText = kind == KeyKind::LongText;
    for (std::size_t i = 0; i < n; ++i) {
      present.push_back(textKey(numbers[i], longText));
      absent.push_back(textKey(numbers[n + i], longText));
    }
  }
}

// Lookups probe the keys in a random order, the same for every container.
template <class K>
std::vector<K> probesFrom(const std::vector<K>& keys) {
  std::vector<K> probes(keys.begin(), keys.begin() + std::min<std::size_t>(keys.size(), 4096));
  if (keys.size() > probes.size()) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    for (K& p : probes) p = keys[pick(rng)];
  }
  std::shuffle(probes.begin(), probes.end(), std::mt19937(13));
  return probes;
}

// The three containers behind one interface of the operations measured.
template <class K>
struct StoreAdapter {
  static constexpr const char* name = "Store";
  static constexpr bool ordered = true;
  Store<K, double> c;
  void put(const K& k, double v) { c.put(k, v); }
  double get(const K& k) const { return c.get(k); }
  bool has(const K& k) const { return c.isKey(k); }
  std::int32_t indexOf(const K& k) const { return c.indexOf(k); }
  double valueAt(std::int32_t i) const { return c.valueAt(i); }
  K keyAt(std::int32_t i) const { return c.keyAt(i); }
  void remove(const K& k) { c.remove(k); }
  void clear() { c.clear(); }
};

template <class K>
struct TslAdapter {
  static constexpr const char* name = "tsl_ordered_map";
  static constexpr bool ordered = true;
  tsl::ordered_map<K, double, boost::hash<K>> c;
  void put(const K& k, double v) { c.insert_or_assign(k, v); }
  double get(const K& k) const { return c.at(k); }
  bool has(const K& k) const { return c.find(k) != c.end(); }
  std::int32_t indexOf(const K& k) const { return std::int32_t(c.find(k) - c.begin()); }
  double valueAt(std::int32_t i) const { return c.nth(std::size_t(i))->second; }
  K keyAt(std::int32_t i) const { return c.nth(std::size_t(i))->first; }
  void remove(const K& k) { c.erase(k); }
  void clear() { c.clear(); }
};

template <class K>
struct BoostAdapter {
  static constexpr const char* name = "boost_unordered_map";
  static constexpr bool ordered = false;
  boost::unordered_map<K, double, boost::hash<K>> c;
  void put(const K& k, double v) { c[k] = v; }
  double get(const K& k) const { return c.at(k); }
  bool has(const K& k) const { return c.find(k) != c.end(); }
  void remove(const K& k) { c.erase(k); }
  void clear() { c.clear(); }
};

// The containers of one key kind and size, built once and kept until the
// benchmarks move on to another kind or size; removals put their key back,
// so they stay valid. The three containers are measured one after the other
// for each operation, so that a ratio compares runs made close in time.
template <class C, class K>
struct Prepared {
  std::vector<K> present, absent, hits, misses;
  C container;
};

std::map<std::string, std::shared_ptr<void>> preparedSlots;
std::string preparedTag;

template <class C, class K>
Prepared<C, K>& prepared(KeyKind kind, std::size_t n) {
  const std::string tag = std::string(kindName(kind)) + "/" + std::to_string(n);
  if (tag != preparedTag) {
    preparedSlots.clear();
    preparedTag = tag;
  }
  std::shared_ptr<void>& slot = preparedSlots[C::name];
  if (!slot) {
    auto p = std::make_shared<Prepared<C, K>>();
    makeKeys<K>(kind, n, p->present, p->absent);
    p->hits = probesFrom(p->present);
    p->misses = probesFrom(p->absent);
    for (std::size_t i = 0; i < n; ++i) p->container.put(p->present[i], double(i));
    slot = p;
  }
  return *static_cast<Prepared<C, K>*>(slot.get());
}

template <class C, class K>
void buildByPut(benchmark::State& state, KeyKind kind) {
  const std::size_t n = std::size_t(state.range(0));
  auto& p = prepared<C, K>(kind, n);
  {
    // One build untimed, so that the timed ones find the heap grown already.
    C warm;
    for (std::size_t i = 0; i < n; ++i) warm.put(p.present[i], double(i));
  }
  for (auto _ : state) {
    C fresh;
    for (std::size_t i = 0; i < n; ++i) fresh.put(p.present[i], double(i));
    benchmark::DoNotOptimize(fresh);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations() * n));
}

template <class C, class K>
void clearAndRefill(benchmark::State& state, KeyKind kind) {
  const std::size_t n = std::size_t(state.range(0));
  auto& p = prepared<C, K>(kind, n);
  for (auto _ : state) {
    p.container.clear();
    for (std::size_t i = 0; i < n; ++i) p.container.put(p.present[i], double(i));
  }
  state.SetItemsProcessed(std::int64_t(state.iterations() * n));
}

template <class C, class K>
void getHit(benchmark::State& state, KeyKind kind) {
  auto& p = prepared<C, K>(kind, std::size_t(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.container.get(p.hits[i]));
    if (++i == p.hits.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// A presence test: of absent keys it is what get of an absent key costs up
// to its error (the store raises one, which the map avoids by asking isKey
// first); of present keys it is isKey.
template <class C, class K>
void presence(benchmark::State& state, KeyKind kind, bool present) {
  auto& p = prepared<C, K>(kind, std::size_t(state.range(0)));
  const std::vector<K>& probes = present ? p.hits : p.misses;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.container.has(probes[i]));
    if (++i == probes.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class C, class K>
void indexOf(benchmark::State& state, KeyKind kind) {
  auto& p = prepared<C, K>(kind, std::size_t(state.range(0)));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.container.indexOf(p.hits[i]));
    if (++i == p.hits.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

template <class C, class K>
void valueAt(benchmark::State& state, KeyKind kind) {
  const std::size_t n = std::size_t(state.range(0));
  auto& p = prepared<C, K>(kind, n);
  std::mt19937 rng(3);
  std::vector<std::int32_t> positions(4096);
  for (auto& x : positions) x = std::int32_t(rng() % n);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.container.valueAt(positions[i]));
    if (++i == positions.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

enum class Where { Front, Middle, Back };

// Removes the key at the position and puts it back (at the end).
template <class C, class K>
void removeAt(benchmark::State& state, KeyKind kind, Where where) {
  const std::size_t n = std::size_t(state.range(0));
  auto& p = prepared<C, K>(kind, n);
  const std::int32_t position =
      where == Where::Front ? 0 : where == Where::Middle ? std::int32_t(n / 2) : std::int32_t(n - 1);
  // The bare hash map has no positions: it removes the keys that the store
  // would find at the position, in turn.
  std::size_t next = std::size_t(position);
  for (auto _ : state) {
    K key;
    if constexpr (C::ordered) {
      key = p.container.keyAt(position);
    } else {
      key = p.present[next];
      if (where != Where::Back && ++next == n) next = std::size_t(position);
    }
    p.container.remove(key);
    p.container.put(key, 1.0);
  }
  state.SetItemsProcessed(state.iterations());
}

template <class T>
struct Tag {
  using type = T;
};

template <class K>
void registerFor(KeyKind kind) {
  const std::string kindText = kindName(kind);
  for (const std::int64_t n : {10, 1000, 100000, 1000000}) {
    // Small sizes are cheap; the largest sizes get few iterations.
    const double minTime = n >= 100000 ? 0.03 : 0.05;
    auto each = [&](const char* op, auto benchmarkOf, auto... extra) {
      auto one = [&](auto tag) {
        using C = typename decltype(tag)::type;
        using Function = void (*)(benchmark::State&, KeyKind, decltype(extra)...);
        const Function f = benchmarkOf(tag);
        if (f == nullptr) return;
        const std::string name = std::string(op) + "/" + C::name + "/" + kindText;
        auto* b = benchmark::RegisterBenchmark(name.c_str(), f, kind, extra...)->Arg(n);
        const bool slowRemoval = std::string(op) == "remove_front" || std::string(op) == "remove_middle";
        if (n >= 100000 && C::ordered && slowRemoval) {
          // Removal moves the entries behind the position: few iterations.
          b->Iterations(n >= 1000000 ? 5 : 30);
        } else {
          b->MinTime(minTime);
        }
        if (std::string(op) == "build_by_put" || std::string(op) == "clear_and_refill") {
          b->Unit(benchmark::kMicrosecond);
        }
      };
      one(Tag<StoreAdapter<K>>());
      one(Tag<TslAdapter<K>>());
      one(Tag<BoostAdapter<K>>());
    };
    using Plain = void (*)(benchmark::State&, KeyKind);
    using AtWhere = void (*)(benchmark::State&, KeyKind, Where);
    each("build_by_put", [](auto tag) -> Plain { return buildByPut<typename decltype(tag)::type, K>; });
    each("clear_and_refill",
         [](auto tag) -> Plain { return clearAndRefill<typename decltype(tag)::type, K>; });
    each("get_hit", [](auto tag) -> Plain { return getHit<typename decltype(tag)::type, K>; });
    using Presence = void (*)(benchmark::State&, KeyKind, bool);
    auto presenceOf = [](auto tag) -> Presence { return presence<typename decltype(tag)::type, K>; };
    each("get_miss", presenceOf, false);
    each("is_key", presenceOf, true);
    each("index_of", [](auto tag) -> Plain {
      using C = typename decltype(tag)::type;
      if constexpr (C::ordered) return indexOf<C, K>;
      return nullptr;
    });
    each("value_at", [](auto tag) -> Plain {
      using C = typename decltype(tag)::type;
      if constexpr (C::ordered) return valueAt<C, K>;
      return nullptr;
    });
    auto removal = [](auto tag) -> AtWhere { return removeAt<typename decltype(tag)::type, K>; };
    each("remove_front", removal, Where::Front);
    each("remove_middle", removal, Where::Middle);
    each("remove_back", removal, Where::Back);
  }
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Keep freed memory in the process. Otherwise the allocator hands pages back
  // to the system after each build and takes them again in the next, and on a
  // virtual machine those page faults cost more than the work measured, most
  // of all for the container that holds the most memory.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
#endif
  registerFor<std::int32_t>(KeyKind::SequentialInt);
  registerFor<std::int32_t>(KeyKind::RandomInt);
  registerFor<double>(KeyKind::Double);
  registerFor<std::string>(KeyKind::ShortText);
  registerFor<std::string>(KeyKind::LongText);
  // Which Boost the store was built with: figures differ between releases.
  benchmark::AddCustomContext("boost", BOOST_LIB_VERSION);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
