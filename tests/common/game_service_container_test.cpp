/*
 * Checks the container that holds one service per exact type and owns it until removal or its own
 * end. Registration goes by the static type given or deduced, lookup returns a plain pointer or
 * null, and the order of registration decides the order of release.
 */
#include <gtest/gtest.h>

#include "common/game_service_container.h"

namespace game {
namespace {

struct Base {
    virtual ~Base() = default;
    int id = 0;
};
// Derives from Base so that a lookup by base type has something it could wrongly match.
struct Derived : Base {};
struct Other {
    int id = 0;
};

TEST(GameServiceContainer, FindsAServiceOnlyUnderItsExactType) {
    GameServiceContainer container;
    auto derived = std::make_shared<Derived>();
    container.AddService<Derived>(derived);
    EXPECT_EQ(container.GetService<Derived>(), derived.get());
    EXPECT_EQ(container.GetService<Base>(), nullptr);
    EXPECT_EQ(container.GetService<Other>(), nullptr);
}

TEST(GameServiceContainer, FirstRegistrationWinsAndMissingServicesAreIgnored) {
    GameServiceContainer container;
    auto first = std::make_shared<Other>(Other{1});
    container.AddService<Other>(first);
    container.AddService<Other>(std::make_shared<Other>(Other{2}));
    // An empty pointer leaves no entry, whether passed through the typed call or the type-index
    // one below, so Count() stays at 1 and the type remains free.
    container.AddService<Base>(std::shared_ptr<Base>());
    container.AddService(std::type_index(typeid(Derived)), nullptr);
    EXPECT_EQ(container.GetService<Other>()->id, 1);
    EXPECT_EQ(container.GetService<Base>(), nullptr);
    EXPECT_EQ(container.Count(), 1u);
}

TEST(GameServiceContainer, RemoveForgetsOnlyThatTypeAndLetsItBeRegisteredAgain) {
    GameServiceContainer container;
    container.AddService(std::make_unique<Other>(Other{1}));
    container.AddService(std::make_unique<Derived>());
    container.RemoveService<Other>();
    container.RemoveService<Base>();  // never registered: nothing happens
    EXPECT_EQ(container.GetService<Other>(), nullptr);
    EXPECT_NE(container.GetService<Derived>(), nullptr);
    container.AddService(std::make_unique<Other>(Other{3}));
    EXPECT_EQ(container.GetService<Other>()->id, 3);
    // A type registered again goes to the end and does not regain its old place: Other was first,
    // and now follows Derived.
    EXPECT_EQ(container.RegistrationOrder(),
              (std::vector<std::type_index>{typeid(Derived), typeid(Other)}));
}

TEST(GameServiceContainer, ReleasesServicesNewestFirst) {
    std::vector<int> released;
    // Writes its id to the log on destruction, so the log shows the release order.
    struct Noisy {
        Noisy(std::vector<int>* l, int i) : log(l), id(i) {}
        ~Noisy() { log->push_back(id); }
        std::vector<int>* log;
        int id;
    };
    // Two separate types are needed, because a second service of the same type would be ignored.
    struct A : Noisy {
        using Noisy::Noisy;
    };
    struct B : Noisy {
        using Noisy::Noisy;
    };
    {
        // Lives in an inner scope so that its destructor has run before the log is read. The log
        // is declared outside and outlives it.
        GameServiceContainer container;
        container.AddService(std::make_unique<A>(&released, 1));
        container.AddService(std::make_unique<B>(&released, 2));
    }
    EXPECT_EQ(released, (std::vector<int>{2, 1}));
}

}  // namespace
}  // namespace game
