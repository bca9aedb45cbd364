// Message catalogue, diagnostics, dispatcher, allocator, exceptions and the
// class-object system's host-side pieces.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/cv_services.h"
#include "host/exceptions.h"
#include "host/msgid.h"
#include "host/session.h"
#include "host/testing.h"
#include "host/v_dispatcher.h"
#include "host/vkesh.h"
#include "host_fixture.h"

namespace {

class ServicesTest : public HostTest {};

TEST_F(ServicesTest, EveryMessageIdentifierNamesItsCatalogueEntry) {
  std::vector<std::unique_ptr<gx::i18n::BaseMsgID>> ids;
  const std::string label = "Run ID";
// LABELLED builds a message with the shared label, PLAIN uses the default constructor. The order
// must match expected[], because entries are compared by index.
#define LABELLED(NAME) ids.emplace_back(new ZEB::zeb::NAME(label));
#define PLAIN(NAME) ids.emplace_back(new ZEB::zeb::NAME());
  LABELLED(TYPE_MISMATCH) LABELLED(NOT_POSITIVE) LABELLED(NOT_INTEGER) LABELLED(NOT_VECTOR)
  LABELLED(NOT_1BY2VECTOR) LABELLED(NOT_NUMERIC_SCALAR) LABELLED(NOT_INTEGER_SCALAR)
  LABELLED(NOT_LOGICAL_SCALAR) LABELLED(INPUT_MISMATCH) LABELLED(NOT_NUMERIC)
  LABELLED(NUMBER_OF_FIELDS) LABELLED(NON_EXISTENT)
  PLAIN(UNSUPPORTED_KEY) PLAIN(EMPTY_MAP) PLAIN(KEY_NOT_IN_MAP) PLAIN(INVALID_SIGNATURE)
  PLAIN(INVALID_OBJ) PLAIN(TOL_TYPE) PLAIN(MISSING_FIELD) PLAIN(INVALID_COLOR)
  PLAIN(INDEX_OUT_OF_BOUNDS) PLAIN(INVALID_ORDER) PLAIN(INVALID_SYNC) PLAIN(INVALID_INTERP)
  PLAIN(SYNC_TYPE) PLAIN(FILE_NOT_LOCATED) PLAIN(KEY_NEEDS_VALUE) PLAIN(ARRAY_KEYS_NOT_ALLOWED)
  PLAIN(EMPTY_KEY)
#undef LABELLED
#undef PLAIN
  const char* expected[] = {
      "TYPE_MISMATCH", "NOT_POSITIVE", "NOT_INTEGER", "NOT_VECTOR", "NOT_1BY2VECTOR",
      "NOT_NUMERIC_SCALAR", "NOT_INTEGER_SCALAR", "NOT_LOGICAL_SCALAR", "INPUT_MISMATCH",
      "NOT_NUMERIC", "NUMBER_OF_FIELDS", "NON_EXISTENT", "UNSUPPORTED_KEY", "EMPTY_MAP",
      "KEY_NOT_IN_MAP", "INVALID_SIGNATURE", "INVALID_OBJ", "TOL_TYPE", "MISSING_FIELD",
      "INVALID_COLOR", "INDEX_OUT_OF_BOUNDS", "INVALID_ORDER", "INVALID_SYNC", "INVALID_INTERP",
      "SYNC_TYPE", "FILE_NOT_LOCATED", "KEY_NEEDS_VALUE", "ARRAY_KEYS_NOT_ALLOWED", "EMPTY_KEY"};
  // 29 entries: 12 labelled ones first, then 17 plain ones.
  ASSERT_EQ(ids.size(), 29u);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(std::string(ids[i]->identifier()), std::string("ZEB:zeb:") + expected[i]);
    EXPECT_FALSE(ids[i]->text().empty());
    // Because the labelled entries come first, the index alone tells which kind an entry is.
    const bool labelled = i < 12;
    EXPECT_EQ(ids[i]->hasLabel(), labelled);
    if (labelled) {
      EXPECT_EQ(ids[i]->label(), label);
      // A labelled message must put its label into the text itself, not only keep it alongside.
      EXPECT_NE(ids[i]->text().find(label), std::string::npos) << ids[i]->text();
    } else {
      EXPECT_EQ(ids[i]->label(), "");
    }
  }
}

TEST_F(ServicesTest, DiagnosticCopiesTheIdentifierAndOutlivesTheMessageObject) {
  cvsvDiagnosticImpl* diagnostic = nullptr;
  {
    ZEB::zeb::NON_EXISTENT id(std::string("Signal ID"));
    // The diagnostic must copy the identifier and label, because the message object is destroyed
    // at the closing brace before the throw reads them.
    diagnostic = cvsvCreateDiagnosticFromMessageID(id);
  }  // the message object is gone before the throw
  try {
    // Throwing takes ownership of the diagnostic and sets the caller's pointer to null; that is
    // checked after the catch.
    cvsvThrowIExceptionFromDiagnostic(diagnostic, "getSignal");
    FAIL() << "no exception";
  } catch (const cvsvHostException& e) {
    EXPECT_EQ(e.identifier(), "ZEB:zeb:NON_EXISTENT");
    EXPECT_TRUE(e.hasLabel());
    EXPECT_EQ(e.label(), "Signal ID");
    EXPECT_NE(e.message().find("Signal ID"), std::string::npos);
    EXPECT_TRUE(e.hasFunctionName());
    EXPECT_EQ(e.functionName(), "getSignal");
  }
  EXPECT_EQ(diagnostic, nullptr);  // taken over
}

TEST_F(ServicesTest, DiagnosticWithoutLabelOrFunctionName) {
  ZEB::zeb::EMPTY_MAP id;
  cvsvDiagnosticImpl* diagnostic = cvsvCreateDiagnosticFromMessageID(id);
  try {
    // A null function name gives an exception that reports no function name and an empty
    // functionName().
    cvsvThrowIExceptionFromDiagnostic(diagnostic, nullptr);
    FAIL() << "no exception";
  } catch (const Brelloc::System::IUserException& caught) {
    // The exception is caught through its interface base, and the cast confirms that the concrete
    // type is the host exception.
    const auto* e = dynamic_cast<const cvsvHostException*>(&caught);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->identifier(), "ZEB:zeb:EMPTY_MAP");
    EXPECT_FALSE(e->hasLabel());
    EXPECT_FALSE(e->hasFunctionName());
    EXPECT_EQ(e->functionName(), "");
    // what() must return the same text as message(), not a separate copy with different content.
    EXPECT_STREQ(e->what(), e->message().c_str());
  }
}

TEST_F(ServicesTest, OutOfMemoryExceptionIsCatchableAsEveryBase) {
  auto throwIt = [] { throw vkesh::KeshOutOfMemoryException(); };
  EXPECT_THROW(throwIt(), vkesh::KeshMsgException);
  EXPECT_THROW(throwIt(), vkesh::KeshException);
  EXPECT_THROW(throwIt(), Brelloc::System::IUserException);
  EXPECT_THROW(throwIt(), Brelloc::System::IException);
  EXPECT_THROW(throwIt(), std::exception);
}

TEST_F(ServicesTest, DispatcherNamesTheInnermostFunctionAndScopesStayValid) {
  Vdispatcher* d = Vdispatcher::pDMain;
  ASSERT_NE(d, nullptr);
  // The shared main dispatcher has no current scope until enterFunction is called.
  EXPECT_EQ(d->GetCurrentlyExecutingFunctionScope(), nullptr);
  d->enterFunction("outer");
  Vfh_VELTRA_fn* outer = d->GetCurrentlyExecutingFunctionScope();
  ASSERT_NE(outer, nullptr);
  // The name pointer is saved so the test can later prove that pushing 1000 more scopes neither
  // moved the outer scope nor reallocated its name string.
  const char* outerName = d->get_hfuncname(outer->functionIndex());
  // Many nested scopes must not move the outer one or its name.
  for (int i = 0; i < 1000; ++i) d->enterFunction("inner" + std::to_string(i));
  Vfh_VELTRA_fn* inner = d->GetCurrentlyExecutingFunctionScope();
  EXPECT_EQ(inner->owner(), d);
  EXPECT_STREQ(d->get_hfuncname(inner->functionIndex()), "inner999");
  EXPECT_STREQ(d->get_hfuncname(outer->functionIndex()), "outer");
  EXPECT_EQ(d->get_hfuncname(outer->functionIndex()), outerName);
  // Scopes are left in LIFO order: after the 1000 inner ones are popped, outer is current again,
  // and one more leave empties the stack.
  for (int i = 0; i < 1000; ++i) d->leaveFunction();
  EXPECT_EQ(d->GetCurrentlyExecutingFunctionScope(), outer);
  d->leaveFunction();
  EXPECT_EQ(d->GetCurrentlyExecutingFunctionScope(), nullptr);
}

TEST_F(ServicesTest, HostCallScopeNamesTheFunctionAndEndsTheCall) {
  vqArray* temp = nullptr;
  {
    // The scope both enters the named function on the dispatcher and begins a host call. Leaving
    // the braces ends the call, which destroys temp, and leaves the function.
    hostsim::HostCallScope scope("getCount");
    Vfh_VELTRA_fn* s = Vdispatcher::pDMain->GetCurrentlyExecutingFunctionScope();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->owner()->get_hfuncname(s->functionIndex()), "getCount");
    temp = vqCreateDoubleScalar(1);
  }
  EXPECT_FALSE(hostsim::isLiveArray(temp));
  EXPECT_EQ(Vdispatcher::pDMain->GetCurrentlyExecutingFunctionScope(), nullptr);
}

TEST_F(ServicesTest, AllocatorCountsBlocksAndFailsTheNthAllocationOnce) {
  const long before = hostsim::liveBlocks();
  void* a = huMalloc(16);
  void* b = huCalloc(4, 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // 4 × 8 = 32 bytes, so index 31 is the last byte; it must be zeroed.
  EXPECT_EQ(static_cast<unsigned char*>(b)[31], 0);
  EXPECT_EQ(hostsim::liveBlocks(), before + 2);

  // failAllocation(n) makes the nth following allocation fail once, counting huMalloc and huCalloc
  // together: here the second fails, and the first and third succeed.
  hostsim::failAllocation(2);
  void* first = huMalloc(8);
  void* second = huCalloc(1, 8);
  void* third = huMalloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_NE(third, nullptr);

  hostsim::failAllocation(1);
  // Zero cancels the pending failure that failAllocation(1) had set, so the next allocation
  // succeeds.
  hostsim::failAllocation(0);  // switched off again
  void* fourth = huMalloc(8);
  EXPECT_NE(fourth, nullptr);

  for (void* p : {a, b, first, third, fourth}) huFree(p);
  // Freeing null is accepted and does not change the block count.
  huFree(nullptr);
  EXPECT_EQ(hostsim::liveBlocks(), before);
}

TEST_F(ServicesTest, AllocatorDeathOnFreeingABlockTwice) {
  EXPECT_DEATH(
      {
        void* p = huMalloc(8);
        huFree(p);
        huFree(p);
      },
      "huFree.*not a live host-heap block");
}

// These are minimal concrete subclasses, so the test can create info objects with plain new and
// watch which heap they come from.
struct TestPackage : vkesh::KeshPackageInfo {
  const char* getName() const override { return "P"; }
};
struct TestMethod : vkesh::KeshMethodInfo {
  const char* getName() const override { return "m"; }
  vkesh::KeshMethodSignature* getSignature() const override { return nullptr; }
  void invoke(void*, int32_t*, ArgumentSlot*, int32_t, ArgumentSlot*) override {}
};

TEST_F(ServicesTest, InfoAllocatorsUseTheHostHeapAndItsFailureSwitch) {
  const long before = hostsim::liveBlocks();
  TestPackage* p = new TestPackage;
  TestMethod* m = new TestMethod;
  ASSERT_NE(p, nullptr);
  ASSERT_NE(m, nullptr);
  // Each new of an info object takes one counted host-heap block, and each delete returns it.
  EXPECT_EQ(hostsim::liveBlocks(), before + 2);
  delete p;
  delete m;
  EXPECT_EQ(hostsim::liveBlocks(), before);

  hostsim::failAllocation(1);
  // When the host heap fails, new on an info object yields nullptr instead of throwing, and no
  // block is counted.
  EXPECT_EQ(new TestPackage, nullptr);
  hostsim::failAllocation(1);
  EXPECT_EQ(new TestMethod, nullptr);
  EXPECT_EQ(hostsim::liveBlocks(), before);
}

TEST_F(ServicesTest, SignatureRecordsTypesAndItsFailureSwitchThrowsOnce) {
  std::unique_ptr<vkesh::KeshMethodSignature> sig(vkesh::KeshMethodSignature::createMethodSignature());
  sig->addInput(vkesh::KeshNameID("Corvane.zeb.Map"));
  sig->addInput(vkesh::KeshNameID("int32 scalar"));
  sig->addOutput(vkesh::KeshNameID("any"));
  EXPECT_FALSE(sig->hasVariableInputs());
  sig->setVariableInputs();
  EXPECT_TRUE(sig->hasVariableInputs());
  EXPECT_FALSE(sig->hasVariableOutputs());
  ASSERT_EQ(sig->inputs().size(), 2u);
  EXPECT_STREQ(sig->inputs()[1].c_str(), "int32 scalar");
  EXPECT_STREQ(sig->outputs()[0].c_str(), "any");

  // The second signature operation from here on fails: the first addOutput succeeds, the next one
  // throws. The count of 2 is the earlier "any" plus that one success.
  hostsim::failSignatureOperation(2);
  sig->addOutput(vkesh::KeshNameID("any"));
  EXPECT_THROW(sig->addOutput(vkesh::KeshNameID("x")), vkesh::KeshOutOfMemoryException);
  EXPECT_EQ(sig->outputs().size(), 2u);  // the failed operation added nothing
  sig->setVariableOutputs();             // one shot: working again

  hostsim::failSignatureOperation(1);
  // Creating a signature counts as a signature operation too, so an armed failure makes the
  // factory throw.
  EXPECT_THROW(vkesh::KeshMethodSignature::createMethodSignature(),
               vkesh::KeshOutOfMemoryException);
}

TEST_F(ServicesTest, NameIdsAreInternedAndCompareByName) {
  vkesh::KeshNameID a("Corvane.zeb.Map");
  vkesh::KeshNameID b(std::string("Corvane.zeb.Map").c_str());
  vkesh::KeshNameID c("Corvane.zeb.map");
  EXPECT_EQ(a, b);
  // Equal names built from different buffers share one interned string, so even their c_str
  // pointers are equal.
  EXPECT_EQ(a.c_str(), b.c_str());
  // The comparison is case-sensitive: a name differing only in case is a different ID.
  EXPECT_NE(a, c);
  vkesh::KeshNameID d;
  // A default-constructed ID gives an empty string, not null.
  EXPECT_STREQ(d.c_str(), "");
  d = a;
  EXPECT_EQ(d, a);
  vkesh::KeshString s("text");
  vkesh::KeshString t(s);
  EXPECT_STREQ(t.c_str(), "text");
}

struct CountingClass : vkesh::KeshClassInfo {
  const char* getName() const override { return "Counted"; }
  // The counter and the last native pointer let the test check how often destroyInstance ran and
  // which native object it received.
  void destroyInstance(void*, void* native) override {
    ++destroyed;
    lastNative = native;
  }
  int destroyed = 0;
  void* lastNative = nullptr;
};

TEST_F(ServicesTest, HostObjectIsDestroyedOnceAndOutlivesDeleteWhileReferenced) {
  CountingClass info;
  int native = 0;
  const vkesh::KeshNameID name("Counted");
  vkesh::KeshInterfacePtr p(new vkesh::KeshInterface(&info, name, &native));
  EXPECT_EQ(p->getClassNameID(), name);
  EXPECT_EQ(p->getNativeObject(name), &native);
  EXPECT_EQ(p->getNativeObject(vkesh::KeshNameID("Other")), nullptr);

  vkesh::KeshInterfacePtr q = p;
  // deleteObject destroys the native object at once, even though q still refers to the interface.
  p->deleteObject(nullptr);
  EXPECT_EQ(info.destroyed, 1);
  EXPECT_EQ(info.lastNative, &native);
  // The interface itself stays alive while referenced; it just reports that it is invalid and
  // stops handing out its native object.
  EXPECT_TRUE(q->isInvalid());  // still readable through the other pointer
  EXPECT_EQ(q->getNativeObject(name), nullptr);
  // Deleting an already-deleted object does nothing, so destroyInstance runs only once.
  q->deleteObject(nullptr);
  EXPECT_EQ(info.destroyed, 1);  // never twice

  // An object nobody deleted is destroyed when its last reference goes.
  { vkesh::KeshInterfacePtr r(new vkesh::KeshInterface(&info, name, &native)); }
  // r is the only reference, so leaving its braces destroys the object and raises the count to 2.
  EXPECT_EQ(info.destroyed, 2);
}

}  // namespace
