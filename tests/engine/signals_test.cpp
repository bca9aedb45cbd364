// Adding, linking, removing and looking up signals in the repository.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/testing.h"
#include "signal_testing.h"

using zeb::SignalRepository;
using zebtest::Raised;
using zebtest::add;
using zebtest::raised;

namespace {

// Signal ids still in the repository, among the candidates.
std::vector<int32_t> present(SignalRepository& repo, const std::vector<int32_t>& candidates) {
  std::vector<int32_t> out;
  for (int32_t id : candidates) {
    // A candidate counts as present when getData on it raises nothing; any raised identifier drops
    // it.
    if (raised([&] { repo.getData(id); }).identifier.empty()) out.push_back(id);
  }
  return out;
}

}  // namespace

using Signals = zebtest::EngineTest;

TEST_F(Signals, IdsCountUpFromOneAcrossRunsAndSignalsTakeTheirRunsInstance) {
  SignalRepository& repo = *SignalRepository::getInstance();
  // Each run carries an instance, 7 and 9 here, that its signals report.
  const int32_t run1 = repo.createEmptyRun("a", 7);
  const int32_t run2 = repo.createEmptyRun("b", 9);
  std::vector<int32_t> ids;
  // Even i go to run1 and odd i to run2, yet the ids come out 1 to 5: numbering is shared by all
  // runs, not kept per run.
  for (int i = 0; i < 5; ++i) ids.push_back(add(repo, i % 2 ? run2 : run1, "s"));
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(repo.getSignalCount(), 5);
  // Signal 1 went to run1, so it reports 7; signal 2 went to run2 and reports 9.
  EXPECT_EQ(repo.getInstanceID(1), 7);
  EXPECT_EQ(repo.getInstanceID(2), 9);
  EXPECT_EQ(repo.getData(4).getRunID(), run2);
}

TEST_F(Signals, SignalOfARunEnteredOnlyByItsDateHasNoInstance) {
  SignalRepository& repo = *SignalRepository::getInstance();
  // Setting a creation date is enough for run 5 to accept a signal, but such a run carries no
  // instance, so its signal reports -1.
  repo.setDateCreated(5, 1.0);
  EXPECT_EQ(repo.getInstanceID(add(repo, 5, "s")), -1);
}

// Which failed adds use up a signal id: the next successful add tells.
TEST_F(Signals, FailedAddUsesUpAnIdOnlyOnceTheRecordWasBuilt) {
  struct Case {
    const char* what;
    int32_t run;
    int32_t parent;
    Raised error;
    int32_t nextID;
  };
  // An unknown run is refused before an id is taken, so the next add gets 2. An unknown parent is
  // refused only after the record was built, so id 2 is used up and the next add gets 3.
  const Case cases[] = {
      {"unknown run: refused before the record", 99, 0, {"NON_EXISTENT", "Run ID"}, 2},
      {"unknown parent: refused after the record", 1, 42, {"NON_EXISTENT", "ID"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a reset repository so its ids count from 1 again.
    SignalRepository::reset();
    SignalRepository& repo = *SignalRepository::getInstance();
    repo.createEmptyRun("r", 0);
    ASSERT_EQ(add(repo, 1, "first"), 1);
    EXPECT_EQ(raised([&] { add(repo, c.run, "failed", c.parent); }), c.error);
    // Either way, the failed signal is not counted, cannot be found by its source and is not
    // listed among signal 1's children.
    EXPECT_EQ(repo.getSignalCount(), 1);
    EXPECT_EQ(raised([&] { repo.getDataBySource("failed"); }), (Raised{"NON_EXISTENT", "Signal source"}));
    EXPECT_EQ(repo.getChildren(1), std::vector<int32_t>());
    EXPECT_EQ(add(repo, 1, "next"), c.nextID);
  }
}

TEST_F(Signals, TwoSignalsWithOneSourceShareItUntilEitherIsRemoved) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r1", 0);
  repo.createEmptyRun("r2", 0);
  const int32_t first = add(repo, 1, "shared");
  const int32_t second = add(repo, 2, "shared");
  // Source lookup answers the newest signal with that source, here the one in run 2.
  EXPECT_EQ(repo.getDataBySource("shared").getDataID(), second);
  // Column 2 is the data source group, which lists both signals.
  EXPECT_EQ(repo.getSignalIdCountFromColumn("shared", 2), 2);

  // Removing the older one drops the source entry that the newer one holds.
  repo.remove(first);
  EXPECT_EQ(raised([&] { repo.getDataBySource("shared"); }), (Raised{"NON_EXISTENT", "Signal source"}));
  // The newer signal itself survives, in its run and in its data source group; only the source
  // lookup is gone.
  EXPECT_EQ(repo.getData(second).getDataSource(), "shared");
  EXPECT_EQ(repo.getIDByRunAndIndex(2, 1), second);
  EXPECT_EQ(repo.getSignalIdFromColumn(1, "shared", 2), second);
}

// A parent P (no parent of its own), its child C and C's child G, removed in
// every order. A parent takes its children, not its grandchildren; a child
// whose parent is gone cannot be removed on its own.
TEST_F(Signals, ParentChildAndGrandchildRemovedInEveryOrder) {
  struct Case {
    const char* order;  // of P, C, G
    std::vector<Raised> errors;
    std::vector<int32_t> remaining;
  };
  const Raised ok{};
  const Raised noID{"NON_EXISTENT", "ID"};
  // Removing P takes C but leaves G. Removing a signal raises the "ID" error both when it is
  // already gone and when its parent is gone. In CGP, for example, removing G fails once C is
  // gone, and G stays as the lone survivor.
  const Case cases[] = {
      {"PCG", {ok, noID, noID}, {3}},
      {"PGC", {ok, noID, noID}, {3}},
      {"CPG", {ok, ok, noID}, {3}},
      {"CGP", {ok, noID, ok}, {3}},
      {"GPC", {ok, ok, noID}, {}},
      {"GCP", {ok, ok, ok}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    SignalRepository::reset();
    SignalRepository& repo = *SignalRepository::getInstance();
    repo.createEmptyRun("r", 0);
    const int32_t p = add(repo, 1, "P");
    const int32_t ch = add(repo, 1, "C", p);
    const int32_t g = add(repo, 1, "G", ch);
    ASSERT_EQ(std::vector<int32_t>({p, ch, g}), std::vector<int32_t>({1, 2, 3}));
    for (int step = 0; step < 3; ++step) {
      // Maps a letter to its id by position in "PCG", e.g. 'C' at position 1 is id 2.
      const int32_t id = std::string("PCG").find(c.order[step]) + 1;
      EXPECT_EQ(raised([&] { repo.remove(id); }), c.errors[step]) << "removing " << c.order[step];
    }
    EXPECT_EQ(present(repo, {1, 2, 3}), c.remaining);
    // The run's count must agree with the survivors probed above.
    EXPECT_EQ(repo.getRunSignalCount(1), static_cast<int32_t>(c.remaining.size()));
  }
}

TEST_F(Signals, RemovingAChildUnlinksOnlyItsFirstListingAndKeepsItsOwnChildren) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  const int32_t p = add(repo, 1, "P");
  const int32_t ch = add(repo, 1, "C", p);
  const int32_t g = add(repo, 1, "G", ch);
  // setParent appends without checking for an existing entry, so C appears twice in P's list.
  repo.setParent(ch, p);  // listed twice now
  EXPECT_EQ(repo.getChildren(p), std::vector<int32_t>({ch, ch}));
  // Removal deletes only one of the two listings and does not detach G: G still names the removed
  // C as its parent.
  repo.remove(ch);
  EXPECT_EQ(repo.getChildren(p), std::vector<int32_t>({ch}));
  EXPECT_TRUE(repo.isChild(g));
  EXPECT_EQ(repo.getParentID(g), ch);
}

// A parent's list may name a child that is gone: listed twice, removed with
// its run, or relinked under a parent that went with its own run. The parent
// can still be removed, and takes its remaining children with it.
TEST_F(Signals, ParentWhoseListNamesAGoneChildCanStillBeRemoved) {
  struct Case {
    const char* what;
    void (*prepare)(SignalRepository&, int32_t parent, int32_t child);
  };
  // Each case leaves P's child list naming a signal that is gone or listed twice before P is
  // removed.
  const Case cases[] = {
      {"child listed twice", [](SignalRepository& r, int32_t p, int32_t c) { r.setParent(c, p); }},
      {"child removed with its run", [](SignalRepository& r, int32_t, int32_t) { r.removeRun(2); }},
      {"child's second parent removed with its run",
       [](SignalRepository& r, int32_t, int32_t c) {
         // Q lives in run 3, so removing that run removes Q after C was relinked under it.
         const int32_t other = add(r, 3, "Q");
         r.setParent(c, other);
         r.removeRun(3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SignalRepository::reset();
    SignalRepository& repo = *SignalRepository::getInstance();
    repo.createEmptyRun("parents", 0);
    repo.createEmptyRun("children", 0);
    repo.createEmptyRun("others", 0);
    const int32_t p = add(repo, 1, "P");
    const int32_t child = add(repo, 2, "C", p);
    const int32_t sibling = add(repo, 1, "S", p);
    c.prepare(repo, p, child);
    // Removing P must neither raise on the stale entry nor leave anything behind: P, C and sibling
    // S are all gone and run 1 is empty.
    EXPECT_EQ(raised([&] { repo.remove(p); }), Raised{});
    EXPECT_EQ(present(repo, {p, child, sibling}), std::vector<int32_t>());
    EXPECT_EQ(repo.getRunSignalCount(1), 0);
  }
}

TEST_F(Signals, SetParentIgnoresUnknownIdsAndASelfLinkedSignalCanBeRemoved) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  const int32_t x = add(repo, 1, "x");
  // A link naming an unknown id on either side is ignored without raising, leaving no link at all.
  repo.setParent(x, 99);
  repo.setParent(99, x);
  EXPECT_FALSE(repo.isChild(x));
  EXPECT_FALSE(repo.hasChildren(x));

  // A signal may be linked as its own parent; it is then both a child and its own only child, and
  // removing it still empties the repository.
  repo.setParent(x, x);
  EXPECT_TRUE(repo.isChild(x));
  EXPECT_EQ(repo.getChildren(x), std::vector<int32_t>({x}));
  repo.remove(x);
  EXPECT_EQ(repo.getSignalCount(), 0);
}

TEST_F(Signals, ChildInAnotherRunIsLinkedAndGoesWithItsParent) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r1", 0);
  repo.createEmptyRun("r2", 0);
  const int32_t p = add(repo, 1, "P");
  // A child may live in a different run from its parent; removing the parent empties the child's
  // run too.
  const int32_t ch = add(repo, 2, "C", p);
  EXPECT_EQ(repo.getParentID(ch), p);
  repo.remove(p);
  EXPECT_EQ(repo.getRunSignalCount(2), 0);
  EXPECT_EQ(repo.getSignalCount(), 0);
}

TEST_F(Signals, RunIndexClosesUpAfterARemoval) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  repo.createEmptyRun("empty", 0);
  const int32_t a = add(repo, 1, "a");
  const int32_t b = add(repo, 1, "b");
  const int32_t c = add(repo, 1, "c");
  // Indexes within a run are 1-based and close up after a removal: with b gone, c moves from index
  // 3 to 2.
  repo.remove(b);
  EXPECT_EQ(repo.getIDByRunAndIndex(1, 1), a);
  EXPECT_EQ(repo.getIDByRunAndIndex(1, 2), c);
  EXPECT_EQ(repo.getDataByRunIndex(1, 2).getDataSource(), "c");

  struct Case {
    int32_t run;
    int32_t index;
    Raised error;
  };
  // Index 0, a negative index or one past the end raises "Index"; a run that has no signal list,
  // known or not, raises "Run ID".
  const Case cases[] = {
      {1, 0, {"NON_EXISTENT", "Index"}},
      {1, -1, {"NON_EXISTENT", "Index"}},
      {1, 3, {"NON_EXISTENT", "Index"}},
      {2, 1, {"NON_EXISTENT", "Run ID"}},   // a run that never had a signal
      {99, 1, {"NON_EXISTENT", "Run ID"}},  // no run at all
  };
  for (const Case& k : cases) {
    EXPECT_EQ(raised([&] { repo.getIDByRunAndIndex(k.run, k.index); }), k.error)
        << "run " << k.run << " index " << k.index;
  }

  // A run whose only signal is gone answers "Index", not "Run ID".
  repo.remove(a);
  repo.remove(c);
  EXPECT_EQ(raised([&] { repo.getDataByRunIndex(1, 1); }), (Raised{"NON_EXISTENT", "Index"}));
}

TEST_F(Signals, LookupsOfAnUnknownSignalRaiseIDExceptInstance) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  // Id 1 is used and then removed, so each lookup below meets an id that was once valid.
  repo.remove(add(repo, 1, "gone"));
  const int32_t id = 1;
  const Raised noID{"NON_EXISTENT", "ID"};
  EXPECT_EQ(raised([&] { repo.getData(id); }), noID);
  EXPECT_EQ(raised([&] { repo.getDataPtr(id); }), noID);
  EXPECT_EQ(raised([&] { repo.isValidSignalID(1, id); }), noID);
  EXPECT_EQ(raised([&] { repo.getRootDataSource(id); }), noID);
  EXPECT_EQ(raised([&] { repo.isChild(id); }), noID);
  EXPECT_EQ(raised([&] { repo.hasChildren(id); }), noID);
  EXPECT_EQ(raised([&] { repo.getChildren(id); }), noID);
  EXPECT_EQ(raised([&] { repo.getParentID(id); }), noID);
  EXPECT_EQ(raised([&] { repo.getVisible(id); }), noID);
  EXPECT_EQ(raised([&] { repo.setVisible(id, true); }), noID);
  EXPECT_EQ(raised([&] { repo.setMetaData(id, zeb::VqArrayPtr()); }), noID);
  EXPECT_EQ(raised([&] { repo.getDataSource(id); }), noID);
  EXPECT_EQ(raised([&] { repo.remove(id); }), noID);
  // Alone among these, the instance lookup answers -1 instead of raising.
  EXPECT_EQ(repo.getInstanceID(id), -1);
}

TEST_F(Signals, AttributesReadBackAndCopiesAreIndependent) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  repo.createEmptyRun("other", 0);
  const int32_t id = add(repo, 1, "s");
  // A new signal starts hidden.
  EXPECT_FALSE(repo.getVisible(id));
  repo.setVisible(id, true);
  EXPECT_TRUE(repo.getVisible(id));
  EXPECT_EQ(repo.getRootDataSource(id), "rootSrc");
  EXPECT_TRUE(repo.isValidSignalID(1, id));
  // For a known signal, a wrong or unknown run gives false rather than raising; only an unknown
  // signal id raises.
  EXPECT_FALSE(repo.isValidSignalID(2, id));
  EXPECT_FALSE(repo.isValidSignalID(99, id));

  // A copy changes nothing in the repository; the stored pointer does.
  zeb::Data copy = repo.getData(id);
  copy.setLineStyle(":");
  // The ":" set on the copy stays in the copy; the stored record keeps the "-" it was built with.
  EXPECT_EQ(repo.getData(id).getLineDashed(), "-");
  repo.getDataPtr(id)->setLineStyle(":");
  EXPECT_EQ(repo.getData(id).getLineDashed(), ":");
}

TEST_F(Signals, NewMetadataReachesLaterCopiesOnlyAndOldArraysAreReleased) {
  const long before = hostsim::liveArrays();
  {
    SignalRepository& repo = *SignalRepository::getInstance();
    repo.createEmptyRun("r", 0);
    zebtest::SignalSpec spec;
    spec.metaData = zebtest::kept(vqCreateDoubleScalar(1));
    const int32_t id = add(repo, spec);
    // Dropping the spec's reference leaves the first metadata array held by the repository and,
    // next, by the copy.
    spec.metaData.reset();
    const zeb::Data earlier = repo.getData(id);
    repo.setMetaData(id, zebtest::kept(vqCreateDoubleScalar(2)));
    // The earlier copy still holds the old array, so it reads 1, while copies made after
    // setMetaData read 2.
    EXPECT_EQ(vqGetScalar(earlier.getMetaData().get()), 1);
    EXPECT_EQ(vqGetScalar(repo.getData(id).getMetaData().get()), 2);
    repo.remove(id);
  }
  // Once the earlier copy and the signal are gone, both metadata arrays must be released.
  EXPECT_EQ(hostsim::liveArrays(), before);
}

TEST_F(Signals, RemovalTakesTheSignalOutOfEveryGroupButKeepsTheGroupNames) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  zebtest::SignalSpec spec;
  spec.run = 1;
  spec.dataSource = "d";
  spec.blockSource = "b";
  spec.signalLabel = "s";
  spec.modelSource = "m";
  const int32_t first = add(repo, spec);
  const int32_t second = add(repo, spec);
  repo.remove(first);
  // Columns 1 to 4 are block, data source, signal label and model; entry 0 only lines the names up
  // with the column numbers.
  const char* const names[] = {"", "b", "d", "s", "m"};
  for (int32_t column = 1; column <= 4; ++column) {
    SCOPED_TRACE(column);
    // Both signals share every name, so each column has one group, now listing only the second
    // signal.
    EXPECT_EQ(repo.getGroupCount(column), 1);
    EXPECT_EQ(repo.getSignalIdCountFromColumn(names[column], column), 1);
    EXPECT_EQ(repo.getSignalIdFromColumn(1, names[column], column), second);
  }
  repo.remove(second);
  for (int32_t column = 1; column <= 4; ++column) {
    EXPECT_EQ(repo.getGroupCount(column), 1);
    // With both signals removed, each group stays, named but listing no signal.
    EXPECT_EQ(repo.getSignalIdCountFromColumn(names[column], column), 0);
  }
}

TEST_F(Signals, ARunGetsItsComparisonRecordsWithItsFirstSignalAndKeepsThem) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  // A run's tolerance and sync options do not exist until its first signal is added. They remain
  // after that signal is removed, with toleranceType 0 and a UniformTimeInterval of 0.01.
  EXPECT_EQ(raised([&] { repo.getRunTolerance(1); }), (Raised{"NON_EXISTENT", "Run ID"}));
  EXPECT_EQ(raised([&] { repo.getRunSyncOptions(1); }), (Raised{"NON_EXISTENT", "Run ID"}));
  repo.remove(add(repo, 1, "s"));
  EXPECT_EQ(repo.getRunTolerance(1).toleranceType, 0);
  EXPECT_EQ(repo.getRunSyncOptions(1).UniformTimeInterval, 0.01);
}

TEST_F(Signals, ReadingARunsSignalCountLeavesAnEmptyListForIt) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  EXPECT_EQ(raised([&] { repo.getDataByRunIndex(1, 1); }), (Raised{"NON_EXISTENT", "Run ID"}));
  // Reading the count creates an empty signal list for the run, so the same lookup now raises
  // "Index" instead of "Run ID".
  EXPECT_EQ(repo.getRunSignalCount(1), 0);
  EXPECT_EQ(raised([&] { repo.getDataByRunIndex(1, 1); }), (Raised{"NON_EXISTENT", "Index"}));
}
