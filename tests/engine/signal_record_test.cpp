// The signal record: ids, default line colours and styles, copies, clones.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/testing.h"
#include "signal_testing.h"

using zeb::Data;
using zeb::SignalRepository;
using zebtest::Raised;
using zebtest::raised;

using SignalRecord = zebtest::EngineTest;

TEST_F(SignalRecord, ColoursAndDashStylesCycleEverySixtyFourSignals) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  std::vector<int32_t> ids;
  for (int i = 0; i < 130; ++i) ids.push_back(zebtest::add(repo, 1, "s"));

  struct Case {
    int ordinal;  // 1-based: the n-th signal added
    std::vector<double> color;
    const char* style;
  };
  // Colour follows (n - 1) mod 16, and the style advances every 16 signals through "-", "--", ":"
  // and "-.", restarting at 65. For signal 130, 129 mod 16 is 1, which gives red, and 129 mod 64
  // is 1, which is under 16, so the style is "-".
  const Case cases[] = {
      {1, {0, 0, 0}, "-"},        {2, {1, 0, 0}, "-"},         {13, {0, 0, 0.5}, "-"},
      {15, {0, 0, 0.5}, "-"},     {16, {0.2, 0.81, 0.2}, "-"}, {17, {0, 0, 0}, "--"},
      {33, {0, 0, 0}, ":"},       {48, {0.2, 0.81, 0.2}, ":"}, {49, {0, 0, 0}, "-."},
      {64, {0.2, 0.81, 0.2}, "-."}, {65, {0, 0, 0}, "-"},      {130, {1, 0, 0}, "-"},
  };
  for (const Case& c : cases) {
    const Data d = repo.getData(ids[c.ordinal - 1]);
    // The ids are checked to equal the ordinals, that is, counting from 1.
    EXPECT_EQ(d.getDataID(), c.ordinal);
    EXPECT_EQ(d.getLineColor(), c.color) << "signal " << c.ordinal;
    EXPECT_EQ(d.getLineDashed(), c.style) << "signal " << c.ordinal;
  }
}

TEST_F(SignalRecord, LineStyleCounterNeverOverflowsIntoANegativeIndex) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  // A counter far along the cycle, as after very many signals.
  zeb::setLineStyleCounterForTesting(std::numeric_limits<int32_t>::max());
  for (int i = 0; i < 3; ++i) {
    const Data d = repo.getData(zebtest::add(repo, 1, "s"));
    // Each add must leave the counter inside 0..63, so it cannot grow past the int32 maximum and
    // wrap to a negative index.
    EXPECT_GE(zeb::lineStyleCounter(), 0);
    EXPECT_LT(zeb::lineStyleCounter(), 64);
    // 2^31 + i is i modulo 64: colour i, first style.
    EXPECT_EQ(d.getLineColor(), std::vector<double>(zeb::lineColorPalette[i], zeb::lineColorPalette[i] + 3));
    EXPECT_EQ(d.getLineDashed(), "-");
  }
}

TEST_F(SignalRecord, LineColourAcceptsComponentsFromZeroToOneOnly) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  // A DataPtr changes the stored record itself, so both accepted and refused colours show on it.
  const zeb::DataPtr d = repo.getDataPtr(zebtest::add(repo, 1, "s"));
  const double nan = std::nan("");
  struct Case {
    double r, g, b;
    bool accepted;
  };
  // Both ends, 0 and 1, are accepted; anything outside them, and NaN in any component, is refused.
  const Case cases[] = {
      {0, 1, 1, true},     {0, 0.5, 1, true},   {1.5, 0, 0, false},
      {0, -0.1, 0, false}, {0, 0, 1.0001, false}, {nan, 0, 0, false},  {0, 0, nan, false},
  };
  for (const Case& c : cases) {
    // Resetting to grey first shows that a refused colour leaves the previous one untouched rather
    // than storing part of it.
    d->setLineColor(0.25, 0.25, 0.25);
    const Raised r = raised([&] { d->setLineColor(c.r, c.g, c.b); });
    const std::vector<double> color = d->getLineColor();
    if (c.accepted) {
      EXPECT_EQ(r, Raised{});
      EXPECT_EQ(color[1], c.g);
      EXPECT_EQ(color[2], c.b);
    } else {
      EXPECT_EQ(r, (Raised{"INVALID_COLOR", ""}));
      EXPECT_EQ(color, std::vector<double>({0.25, 0.25, 0.25}));
    }
  }
  // Unlike colours, the style is not checked: an empty style is stored and read back as empty.
  d->setLineStyle("");
  EXPECT_EQ(repo.getData(d->getDataID()).getLineDashed(), "");
}

TEST_F(SignalRecord, CopiesShareTheValuesAndMetadataOfTheStoredRecord) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  zebtest::SignalSpec spec;
  spec.values = zebtest::timeseries({0, 1}, {5, 6});
  spec.metaData = zebtest::kept(vqCreateString("meta"));
  const int32_t id = zebtest::add(repo, spec);
  const Data copy = repo.getData(id);
  // Pointer equality shows that a copy shares the very arrays passed in rather than duplicating
  // them, unlike a clone.
  EXPECT_EQ(copy.getDataValues().get(), spec.values.get());
  EXPECT_EQ(copy.getMetaData().get(), spec.metaData.get());
}

TEST_F(SignalRecord, CloneGetsNewIdentityAndDuplicatedArraysButNoLinksOrSettings) {
  const long before = hostsim::liveArrays();
  {
    SignalRepository& repo = *SignalRepository::getInstance();
    // Run instance 4 is what the clone must report as its instance.
    repo.createEmptyRun("r", 4);
    zebtest::SignalSpec spec;
    spec.values = zebtest::timeseries({0, 1}, {5, 6});
    spec.metaData = zebtest::kept(vqCreateDoubleScalar(3));
    const int32_t parent = zebtest::add(repo, 1, "p");
    spec.parent = parent;
    const int32_t id = zebtest::add(repo, spec);
    // Dropping the spec's own references leaves the repository and the clone as the only holders,
    // so the final count can return to its start.
    spec = zebtest::SignalSpec();
    const zeb::DataPtr source = repo.getDataPtr(id);
    source->setVisible(true);
    source->setLineColor(0.3, 0.3, 0.3);
    source->writableTolerance().absolute = 1;

    // The clone takes the next id, 3, after parent 1 and source 2. As the third record built, it
    // gets palette colour 2, green.
    std::unique_ptr<Data> clone(source->clone(false));
    EXPECT_EQ(clone->getDataID(), id + 1);
    EXPECT_EQ(clone->getLineColor(), std::vector<double>({0, 1, 0}));  // the third record built
    // Visibility, the parent link and the tolerance override are not carried over: the clone is
    // not visible, has no parent and is back to an inherited tolerance of 0.
    EXPECT_FALSE(clone->getVisible());
    EXPECT_FALSE(clone->getHasParent());
    EXPECT_EQ(clone->getParentID(), 0);
    EXPECT_TRUE(clone->isToleranceInherited());
    EXPECT_EQ(clone->getTolerance().absolute, 0);
    EXPECT_EQ(clone->getInstanceID(), 4);
    EXPECT_EQ(clone->getDataSource(), source->getDataSource());
    ASSERT_TRUE(clone->getDataValues());
    // Values and metadata are duplicated: different arrays holding the same Data {5, 6} and scalar
    // 3.
    EXPECT_NE(clone->getDataValues().get(), source->getDataValues().get());
    vqArray* data = vqGetProperty_730(clone->getDataValues().get(), 0, "Data");
    EXPECT_EQ(zebtest::doublesOf(data), std::vector<double>({5, 6}));
    vqDestroyArray(data);
    EXPECT_NE(clone->getMetaData().get(), source->getMetaData().get());
    EXPECT_EQ(vqGetScalar(clone->getMetaData().get()), 3);

    // Resetting the unique_ptr destroys the clone and its duplicated arrays; removing the parent
    // then removes the source record.
    clone.reset();
    repo.remove(parent);  // takes its child with it
  }
  EXPECT_EQ(hostsim::liveArrays(), before);
}
