// The 19-field signal struct that host code receives.
#include <gtest/gtest.h>

#include "engine/signal_export.h"
#include "engine/signal_repository.h"
#include "engine_fixture.h"
#include "host/session.h"
#include "host/testing.h"
#include "signal_testing.h"

using zeb::SignalRepository;

namespace {

// Reads the named field of element 0 of the struct; the result is only inspected and is not
// destroyed here, unlike the property read of DataValues below.
const vqArray* field(const vqArray* s, const char* name) { return vqGetField_730(s, 0, name); }

std::vector<std::size_t> dims(const vqArray* a) {
  // Copies the host's dimension list into a vector so a whole shape can be compared at once, e.g.
  // {1, 3} for a colour row.
  return std::vector<std::size_t>(vqGetDimensions(a), vqGetDimensions(a) + vqGetNumberOfDimensions(a));
}

}  // namespace

using SignalExport = zebtest::EngineTest;

TEST_F(SignalExport, FieldsComeInOrderWithTheirClassesAndContents) {
  // Comparing the live-array count at the end checks that nothing stays alive after three steps:
  // exporting the struct, closing the host call, and removing the parent, which takes this child
  // with it.
  const long before = hostsim::liveArrays();
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  const int32_t parent = zebtest::add(repo, 1, "parent");
  // Arguments follow putData's order: root, time and data sources, values, block, model, label,
  // time dimension 2, sample dimensions {4, 5}, port 3, channels {6, 7, 8}, vorn, run 1, metadata,
  // parent and root data source. Each reappears in its own field below.
  const int32_t id = repo.putData("root", "time", "data", zebtest::timeseries({0, 1}, {2, 3}),
                                  "blk", "mdl", "lbl", 2, {4, 5}, 3, {6, 7, 8}, "vrn", 1,
                                  zebtest::kept(vqCreateString("meta")), parent, "rds");
  repo.getDataPtr(id)->setLineColor(0.1, 0.2, 0.3);
  {
    hostsim::HostCallScope call("getSignal");
    vqArray* s = repo.getData(id).toStruct();
    ASSERT_EQ(vqGetClassID(s), vqSTRUCT_CLASS);
    EXPECT_EQ(dims(s), std::vector<std::size_t>({1, 1}));
    ASSERT_EQ(vqGetNumberOfFields(s), 19);
    const char* const expected[19] = {"DataID", "RunID", "RootSource", "TimeSource", "DataSource",
                                      "DataValues", "BlockSource", "ModelSource", "SignalLabel",
                                      "TimeDim", "SampleDims", "PortIndex", "Channel", "Vorn",
                                      "LineColor", "LineDashed", "MetaData", "ParentID",
                                      "rootDataSrc"};
    // Host code may address fields by position, so the order is checked as well as the names.
    for (int i = 0; i < 19; ++i) EXPECT_STREQ(vqGetFieldNameByNumber(s, i), expected[i]);

    struct IntField {
      const char* name;
      std::vector<int32_t> values;
      std::vector<std::size_t> shape;
    };
    // Scalars export as 1x1 and lists as 1xN rows, e.g. SampleDims {4, 5} has shape {1, 2}.
    const IntField ints[] = {
        {"DataID", {id}, {1, 1}},         {"RunID", {1}, {1, 1}},
        {"TimeDim", {2}, {1, 1}},         {"SampleDims", {4, 5}, {1, 2}},
        {"PortIndex", {3}, {1, 1}},       {"Channel", {6, 7, 8}, {1, 3}},
        {"ParentID", {parent}, {1, 1}},
    };
    for (const IntField& f : ints) {
      SCOPED_TRACE(f.name);
      ASSERT_EQ(vqGetClassID(field(s, f.name)), vqINT32_CLASS);
      EXPECT_FALSE(vqIsComplex(field(s, f.name)));
      EXPECT_EQ(dims(field(s, f.name)), f.shape);
      EXPECT_EQ(zebtest::int32sOf(field(s, f.name)), f.values);
    }
    // LineDashed was never set here; "-" is the style the record got when it was built.
    const std::pair<const char*, const char*> texts[] = {
        {"RootSource", "root"}, {"TimeSource", "time"}, {"DataSource", "data"},
        {"BlockSource", "blk"}, {"ModelSource", "mdl"}, {"SignalLabel", "lbl"},
        {"Vorn", "vrn"},        {"LineDashed", "-"},    {"rootDataSrc", "rds"}};
    for (const auto& t : texts) {
      ASSERT_EQ(vqGetClassID(field(s, t.first)), vqCHAR_CLASS) << t.first;
      EXPECT_EQ(vqArrayToStdString(field(s, t.first)), t.second);
    }
    ASSERT_EQ(vqGetClassID(field(s, "LineColor")), vqDOUBLE_CLASS);
    EXPECT_EQ(dims(field(s, "LineColor")), std::vector<std::size_t>({1, 3}));
    EXPECT_EQ(zebtest::doublesOf(field(s, "LineColor")), std::vector<double>({0.1, 0.2, 0.3}));
    EXPECT_EQ(vqArrayToStdString(field(s, "MetaData")), "meta");
    vqArray* data = vqGetProperty_730(field(s, "DataValues"), 0, "Data");
    EXPECT_EQ(zebtest::doublesOf(data), std::vector<double>({2, 3}));
    vqDestroyArray(data);
  }
  repo.remove(parent);
  EXPECT_EQ(hostsim::liveArrays(), before);
}

TEST_F(SignalExport, EmptyFieldsTakeTheirEmptyForms) {
  SignalRepository& repo = *SignalRepository::getInstance();
  repo.createEmptyRun("r", 0);
  struct Case {
    int32_t port;
    std::vector<std::size_t> portShape;
  };
  // Port -1 exports as an empty 0x0 int32, while port 0 exports as a 1x1 zero, so only -1 reads as
  // no port.
  const Case cases[] = {{-1, {0, 0}}, {0, {1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    const int32_t id = repo.putData("", "", "", zebtest::timeseries({}, {}), "", "", "", 0, {}, c.port,
                                    {}, "", 1, zebtest::kept(vqCreateDoubleScalar(0)), 0, "");
    hostsim::HostCallScope call("getSignal");
    vqArray* s = repo.getData(id).toStruct();
    EXPECT_EQ(vqGetClassID(field(s, "PortIndex")), vqINT32_CLASS);
    EXPECT_EQ(dims(field(s, "PortIndex")), c.portShape);
    EXPECT_EQ(zebtest::int32sOf(field(s, "PortIndex")), std::vector<int32_t>(c.port == -1 ? 0 : 1, 0));
    EXPECT_EQ(vqGetClassID(field(s, "SampleDims")), vqINT32_CLASS);
    // Empty sample dimensions and channels come out as 1x0 rows, unlike the 0x0 of an absent port.
    EXPECT_EQ(dims(field(s, "SampleDims")), std::vector<std::size_t>({1, 0}));
    EXPECT_EQ(dims(field(s, "Channel")), std::vector<std::size_t>({1, 0}));
    EXPECT_EQ(zebtest::int32sOf(field(s, "ParentID")), std::vector<int32_t>({0}));
    EXPECT_EQ(vqGetClassID(field(s, "Vorn")), vqCHAR_CLASS);
    EXPECT_TRUE(vqIsEmpty(field(s, "Vorn")));
  }
}
