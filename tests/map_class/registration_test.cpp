// The class Corvane.zeb.Map as the host sees it after loading the module:
// its methods, their order and signatures, and their method objects.
#include <memory>

#include "map_fixture.h"

namespace {

// One method's name with its input and output type names, as the host lists them.
struct ExpectedMethod {
  const char* name;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

// Thirteen methods in registration order. The constructor "Map" takes two "any" specimens and
// returns the class. Every other method takes the object first, and positions are "int32 scalar".
const std::vector<ExpectedMethod> kExpectedMethods = {
    {"Map", {"any", "any"}, {kMapClass}},
    {"insert", {kMapClass, "any", "any"}, {}},
    {"getDataByKey", {kMapClass, "any"}, {"any"}},
    {"getDataByIndex", {kMapClass, "int32 scalar"}, {"any"}},
    {"deleteDataByKey", {kMapClass, "any"}, {}},
    {"deleteDataByIndex", {kMapClass, "int32 scalar"}, {}},
    {"getCount", {kMapClass}, {"int32 scalar"}},
    {"isKey", {kMapClass, "any"}, {"logical scalar"}},
    {"getKeyByIndex", {kMapClass, "int32 scalar"}, {"any"}},
    {"getIndexByKey", {kMapClass, "any"}, {"int32 scalar"}},
    {"getKeyType", {kMapClass}, {"any"}},
    {"getValueType", {kMapClass}, {"any"}},
    {"Clear", {kMapClass}, {}},
};

// Collects the method objects that a class info hands over, and deletes
// them at the end as the host would.
class CollectingTarget : public vkesh::KeshMethodTarget {
 public:
  // The target owns every method object it is given and deletes each one, so the block checks see
  // their memory returned.
  ~CollectingTarget() override {
    for (vkesh::KeshMethodInfo* m : methods) delete m;
  }
  void addMethod(vkesh::KeshMethodInfo* method) override { methods.push_back(method); }
  std::vector<vkesh::KeshMethodInfo*> methods;
};

// Turns name ids into strings so they compare directly with the expected lists.
std::vector<std::string> names(const std::vector<vkesh::KeshNameID>& ids) {
  std::vector<std::string> out;
  for (const vkesh::KeshNameID& id : ids) out.push_back(id.c_str());
  return out;
}

}  // namespace

// Every method has a fixed number of inputs and outputs; none is variadic.
TEST(MapRegistration, ThirteenMethodsInOrderWithExactSignatures) {
  hostsim::Session session(ZEB_MODULE_PATH);
  const hostsim::ClassRecord& cls = session.cls(kMapClass);
  ASSERT_EQ(cls.methods.size(), kExpectedMethods.size());
  for (std::size_t i = 0; i < kExpectedMethods.size(); ++i) {
    const ExpectedMethod& want = kExpectedMethods[i];
    const hostsim::MethodRecord& got = cls.methods[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.inputs, want.inputs);
    EXPECT_EQ(got.outputs, want.outputs);
    EXPECT_FALSE(got.variableInputs);
    EXPECT_FALSE(got.variableOutputs);
  }
}

// A second getSignature call must return the very same non-null object.
TEST(MapRegistration, MethodObjectsAnswerTheirNameAndOneSignature) {
  hostsim::Session session(ZEB_MODULE_PATH);
  for (const hostsim::MethodRecord& m : session.cls(kMapClass).methods) {
    SCOPED_TRACE(m.name);
    EXPECT_STREQ(m.info->getName(), m.name.c_str());
    vkesh::KeshMethodSignature* signature = m.info->getSignature();
    ASSERT_NE(signature, nullptr);
    EXPECT_EQ(m.info->getSignature(), signature);
  }
}

// defineMethods builds new method objects, distinct from the ones the session holds, and deleting
// them through the target brings the live block count back.
TEST(MapRegistration, EachDefinitionBuildsAFreshSetThatDeletesCleanly) {
  hostsim::Session session(ZEB_MODULE_PATH);
  const long blocks = hostsim::liveBlocks();
  {
    CollectingTarget target;
    session.cls(kMapClass).info->defineMethods(target);
    ASSERT_EQ(target.methods.size(), kExpectedMethods.size());
    for (std::size_t i = 0; i < target.methods.size(); ++i) {
      EXPECT_STREQ(target.methods[i]->getName(), kExpectedMethods[i].name);
      EXPECT_EQ(names(target.methods[i]->getSignature()->inputs()), kExpectedMethods[i].inputs);
      EXPECT_NE(target.methods[i], session.cls(kMapClass).methods[i].info);
    }
  }
  // Deleting the method objects returned their memory (and their signatures).
  EXPECT_EQ(hostsim::liveBlocks(), blocks);
}

// Whichever host allocation or signature operation fails, registration
// reports the lack of memory, hands the host no null or half-built method
// object, keeps what it handed over before and leaks nothing.
TEST(MapRegistration, HostOutOfMemoryRaisesAndHandsOverOnlyCompleteMethods) {
  // The failing allocation moves through 1, 2, 3 and so on, one per round, until defineMethods
  // runs through, for at most 499 rounds.
  hostsim::Session session(ZEB_MODULE_PATH);
  const long blocks = hostsim::liveBlocks();
  bool sawSuccess = false;
  int refusals = 0;
  for (long nth = 1; !sawSuccess && nth < 500; ++nth) {
    SCOPED_TRACE(nth);
    CollectingTarget target;
    hostsim::failAllocation(nth);
    try {
      session.cls(kMapClass).info->defineMethods(target);
      sawSuccess = true;
      EXPECT_EQ(target.methods.size(), kExpectedMethods.size());
    } catch (const vkesh::KeshOutOfMemoryException&) {
      ++refusals;
      EXPECT_LT(target.methods.size(), kExpectedMethods.size());
    }
    hostsim::failAllocation(0);
    // Each object handed over, after success or failure, matches its expected method in order,
    // with the full name and both signature lists.
    for (std::size_t i = 0; i < target.methods.size(); ++i) {
      ASSERT_NE(target.methods[i], nullptr);
      EXPECT_STREQ(target.methods[i]->getName(), kExpectedMethods[i].name);
      EXPECT_EQ(names(target.methods[i]->getSignature()->inputs()), kExpectedMethods[i].inputs);
      EXPECT_EQ(names(target.methods[i]->getSignature()->outputs()), kExpectedMethods[i].outputs);
    }
  }
  EXPECT_TRUE(sawSuccess);
  EXPECT_GE(refusals, 13) << "each method object's allocation failed once";
  // Each round's target deleted its methods when it went out of scope, so no block from any round
  // is left.
  EXPECT_EQ(hostsim::liveBlocks(), blocks);
}
