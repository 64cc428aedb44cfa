// The checks of the checked engine catch the faults they name: a tree that breaks a
// promise leaves a problem, a sound one leaves none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "checked_engine.h"

using namespace testing_support;

namespace {

struct Added {
    int parent; // index of an earlier item, -1 for none, -2 for a handle never given out
    uint32_t start;
    uint32_t end;
    std::string name; // 64 characters leave no room for the NUL
};

struct CheckCase {
    const char* name;
    std::vector<Added> items;
    const char* problem; // a part of the expected problem, or null for none
};

std::vector<std::string> problemsOf(const std::vector<Added>& items) {
    CheckedEngine engine(Bytes(64, 0));
    std::vector<ItemHandle> handles;
    ParseItemDesc stranger{};
    for (const Added& item : items) {
        ParseItemDesc desc{};
        desc.start = item.start;
        desc.end = item.end;
        std::memcpy(desc.name, item.name.data(), std::min(item.name.size(), sizeof desc.name));
        desc.parent = item.parent >= 0 ? handles[item.parent] : item.parent == -2 ? &stranger : nullptr;
        ItemHandle handle = nullptr;
        engine.AddItem(&desc, &handle);
        handles.push_back(handle);
    }
    engine.checkTree();
    engine.release();
    return engine.problems();
}

TEST(CheckedEngine, ChecksCatchTheFaultsTheyName) {
    const CheckCase cases[] = {
        {"a sound tree",
         {{-1, 0, 63, "Whole File"}, {0, 0, 20, "Tags"}, {1, 0, 9, "tagShowFrame"}, {2, 0, 1, "TagID(0X1)"}},
         nullptr},
        {"a label without its NUL", {{-1, 0, 63, std::string(64, 'x')}}, "without its NUL"},
        {"a child under a handle never given out", {{-1, 0, 63, "Whole File"}, {-2, 0, 1, "x"}},
         "never gave out"},
        {"a tag header field outside its tag",
         {{-1, 0, 63, "Whole File"}, {0, 10, 20, "tagShowFrame"}, {1, 30, 31, "TagID(0X1)"}}, "lies outside"},
        {"a tag that starts outside the run of tags",
         {{-1, 0, 63, "Whole File"}, {0, 10, 20, "Tags"}, {1, 21, 30, "tagEnd"}}, "lies outside"},
        {"an empty push value just past its item is inside",
         {{-1, 0, 63, "Push Item 0"}, {0, 1, 0, "Push Data"}}, nullptr},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems = problemsOf(c.items);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    }
}

} // namespace
