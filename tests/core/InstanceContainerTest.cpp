// The type registry: one object per type, several types per object, and the two maps kept in step.
#include "core/InstanceContainer.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <memory>

using core::InstanceContainer;

namespace {

struct IScore {
    virtual ~IScore() = default;
    virtual int Score() const = 0;
};
struct Counter : IScore {
    int Score() const override { return 7; }
};
// Unrelated to Counter, so an Other stored under Counter's type cannot be cast to it.
struct Other {
    virtual ~Other() = default;
};

class InstanceContainerTest : public ::testing::Test {
protected:
    // The container is static and shared by the whole process, so it is emptied both before and
    // after each test.
    void SetUp() override { InstanceContainer::Clear(); }
    void TearDown() override { InstanceContainer::Clear(); }
    engine::LogCapture log;
};

// Binding the same pair again changes nothing and logs nothing. Binding a different object to a
// taken type is refused with a message, and the first object keeps the type; replacing it takes
// Rebind.
TEST_F(InstanceContainerTest, BindingTwiceIsSilentAndASecondObjectDoesNotTakeTheType) {
    auto a = std::make_shared<Counter>();
    auto b = std::make_shared<Counter>();
    InstanceContainer::Bind(a);
    InstanceContainer::Bind(a);
    EXPECT_TRUE(log.Lines().empty());

    InstanceContainer::Bind(b);
    EXPECT_TRUE(
        log.Contains("InstanceContainer->Bind: can NOT bind type [Counter] to instance [Counter], because "
                     "type ALREADY bind to other instance [Counter]"));
    EXPECT_EQ(InstanceContainer::Get<Counter>(), a.get());
    EXPECT_TRUE(InstanceContainer::TypesOf(b.get()).empty()) << "b holds no type, so it has no entry";
}

TEST_F(InstanceContainerTest, RebindMovesTheTypeAndTheOldObjectLosesItsEntry) {
    auto a = std::make_shared<Counter>();
    auto b = std::make_shared<Counter>();
    // A weak pointer watches the object without keeping it alive.
    std::weak_ptr<Counter> watchA = a;
    InstanceContainer::Bind(a);
    InstanceContainer::Rebind(b);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(InstanceContainer::Get<Counter>(), b.get());
    EXPECT_TRUE(InstanceContainer::TypesOf(a.get()).empty());
    // Drops the test's own reference, so the object could now survive only if the container still
    // held it.
    a.reset();
    EXPECT_TRUE(watchA.expired()) << "the container let go of the object that lost its last type";
}

TEST_F(InstanceContainerTest, UnbindTouchesOnlyTheObjectsOwnTypes) {
    auto a = std::make_shared<Counter>();
    auto b = std::make_shared<Other>();
    // One object under two types: each can be removed separately while the other stays bound.
    InstanceContainer::Bind(a, {typeid(Counter), typeid(IScore)});
    InstanceContainer::Bind(b);

    InstanceContainer::Unbind(a.get(), {typeid(Other)});
    EXPECT_EQ(InstanceContainer::Get<Other>(), b.get()) << "a type bound to another object is left alone";
    EXPECT_EQ(InstanceContainer::TypesOf(a.get()).size(), 2u);

    InstanceContainer::Unbind(a.get(), {typeid(IScore)});
    EXPECT_EQ(InstanceContainer::Get<IScore>(), nullptr);
    EXPECT_EQ(InstanceContainer::Get<Counter>(), a.get());

    // Restores the second type, so that UnbindAll has two types to remove.
    InstanceContainer::Bind(a, {typeid(IScore)});
    InstanceContainer::UnbindAll(a.get());
    EXPECT_EQ(InstanceContainer::Get<Counter>(), nullptr);
    EXPECT_EQ(InstanceContainer::Get<IScore>(), nullptr);
    EXPECT_TRUE(InstanceContainer::TypesOf(a.get()).empty());
    InstanceContainer::UnbindAll(a.get());  // no entry: nothing happens
    InstanceContainer::Bind(static_cast<Counter*>(nullptr));
    // Counter was freed above, so a null result shows that binding a null pointer registered
    // nothing.
    EXPECT_EQ(InstanceContainer::Get(typeid(Counter)), nullptr);
}

// Lookup goes by the exact type given to Bind. The object's real class is not registered along
// with it.
TEST_F(InstanceContainerTest, AnInterfaceBindingIsFoundByTheInterfaceOnly) {
    auto counter = std::make_shared<Counter>();
    InstanceContainer::Bind(counter, {typeid(IScore)});
    IScore* found = InstanceContainer::Get<IScore>();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Score(), 7);
    EXPECT_EQ(InstanceContainer::Get<Counter>(), nullptr);
}

TEST_F(InstanceContainerTest, AnObjectOfAnotherClassUnderAnExplicitTypeIsATypedError) {
    auto other = std::make_shared<Other>();
    InstanceContainer::Bind(other, {typeid(Counter)});
    // Bind does not check the object against an explicit type, and the untyped Get returns the raw
    // pointer. The mismatch surfaces only in the typed Get, which throws rather than returning
    // null.
    EXPECT_EQ(InstanceContainer::Get(typeid(Counter)), other.get());
    EXPECT_THROW((void)InstanceContainer::Get<Counter>(), core::InvalidCastException);
}

}  // namespace
